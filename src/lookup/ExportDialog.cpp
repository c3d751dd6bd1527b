/*
 * Builds the dialog of export choices and runs the whole export from the code finder.
 * ExportFlow::run shows the dialog, checks the day range with Export::checkDays, asks for a target
 * through chooseTarget, then builds an Export from the dialog's layout and de-identification
 * choice and hands it to writeRows, which drives a progress dialog created on the first progress
 * callback. fileTypes is the single ordered table behind the format combo, the save dialog's
 * filter and the extension check; format() indexes it by the combo's current index, so the combo's
 * items and this table must stay in the same order. The dialog's getters are read after exec
 * returns, while it is still alive.
 */
#include "lookup/ExportDialog.h"

#include "actions/Export.h"
#include "actions/Permissions.h"
#include "data/Columns.h"
#include "questionnaire/Questionnaires.h"
#include "ui/Accessible.h"
#include "ui/ExportText.h"
#include "ui/Notice.h"

#include <QCalendar>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QProgressDialog>
#include <QTextCharFormat>

namespace {

// One export format: the caption shown in the format combo and the extension given to the target
// file.
struct FileType
{
    ExportWriter::Format format;
    QString caption;
    QString suffix;
};

const QList<FileType>& fileTypes()
{
    // The order here is the format combo's order, which format() relies on.
    static const QList<FileType> types{
        {ExportWriter::Format::Csv, QStringLiteral("CSV (.csv)"), QStringLiteral("csv")},
        // Latin names: a Persian name before the extension would draw it as "(xlsx.)".
        {ExportWriter::Format::Xlsx, QStringLiteral("Excel (.xlsx)"), QStringLiteral("xlsx")},
        {ExportWriter::Format::Sav, QStringLiteral("SPSS (.sav)"), QStringLiteral("sav")},
        {ExportWriter::Format::Fhir, QStringLiteral("FHIR (.json)"), QStringLiteral("json")},
    };
    return types;
}

const FileType& typeOf(ExportWriter::Format format)
{
    for (const FileType& type : fileTypes()) {
        if (type.format == format)
            return type;
    }
    // A format missing from the table falls back to the first entry, CSV.
    return fileTypes().constFirst();
}

// The week starts on Saturday and Friday is the weekend.
void useIranianWeek(QCalendarWidget* calendar)
{
    calendar->setFirstDayOfWeek(Qt::Saturday);
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Monday's format is the workday format, copied onto Saturday and Sunday so they no longer
    // look like weekend days; Friday gets the same format in red.
    const QTextCharFormat workday = calendar->weekdayTextFormat(Qt::Monday);
    calendar->setWeekdayTextFormat(Qt::Saturday, workday);
    calendar->setWeekdayTextFormat(Qt::Sunday, workday);
    QTextCharFormat weekend = workday;
    weekend.setForeground(Qt::red);
    calendar->setWeekdayTextFormat(Qt::Friday, weekend);
}

// The file the user names in a save dialog, with the chosen type's extension; empty when the
// user cancels.
QString chooseTarget(QWidget* owner, const FileType& type)
{
    QFileDialog dialog(owner, QStringLiteral("ذخیره‌ی خروجی"));
    dialog.setObjectName(QStringLiteral("ExportFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The filter uses the caption's first word: "Excel (.xlsx)" gives "Excel (*.xlsx)".
    dialog.setNameFilter(type.caption.section(QLatin1Char(' '), 0, 0) + QStringLiteral(" (*.") +
                         type.suffix + QLatin1Char(')'));
    dialog.setDefaultSuffix(type.suffix);
    dialog.setDirectory(QDir::homePath());
    // Both cancelling and accepting with no file selected give the empty name that the caller
    // reads as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    QString target = dialog.selectedFiles().constFirst();
    // When formatOf does not give the chosen format for the typed name, the chosen suffix is
    // added: "data.csv" saved as Excel becomes "data.csv.xlsx".
    if (ExportWriter::formatOf(target) != type.format)
        target += QLatin1Char('.') + type.suffix;
    return target;
}

// Runs the export; the progress dialog, shown from the start, lets the event loop run between
// the slices and offers to cancel. True when the file is in place.
bool writeRows(QWidget* owner, Export& action, const QString& target,
               const ExportTable::Filter& filter)
{
    std::unique_ptr<QProgressDialog> progress;
    // Progress callback passed to Export::run; its result is true while the user has not
    // cancelled.
    const auto shown = [&](int written, int total) {
        // Created on the first callback, when the total is known; std::max keeps the range at
        // least 0..1 when the total is 0.
        if (!progress) {
            progress = std::make_unique<QProgressDialog>(QStringLiteral("در حال نوشتن خروجی…"),
                                                         QStringLiteral("انصراف"), 0,
                                                         std::max(total, 1), owner);
            progress->setObjectName(QStringLiteral("ExportProgress"));
            progress->setWindowModality(Qt::WindowModal);
            progress->setMinimumDuration(500);
        }
        // The value is held one below the maximum: reaching it would let QProgressDialog reset
        // itself on its own before the run ends. With total 1200 and 1200 written, the value shown
        // is 1199.
        progress->setValue(std::min(written, progress->maximum() - 1));
        return !progress->wasCanceled();
    };
    constexpr int Slice = 500;
    // Rows are written 500 at a time, with the callback between slices.
    const Failure failed = action.run(target, filter, shown, Slice);
    // The progress dialog is closed before any notice is shown over the owner.
    if (progress)
        progress->reset();
    // A failure is reported before a cancellation is considered; either one means no success
    // notice follows.
    if (failed) {
        Notice::warn(owner, ExportText::persian(failed, target));
        return false;
    }
    if (action.cancelled()) {
        Notice::tell(
            owner, QMessageBox::Information, QStringLiteral("خروجی"),
            QStringLiteral("خروجی لغو شد و پرونده‌ای نوشته نشد."));
        return false;
    }
    return true;
}

} // namespace

// preferred_ falls back to the standard questionnaire, so it is never null, and layout() and
// offerEveryScale rely on that.
ExportDialog::ExportDialog(const QString& group, QWidget* parent, const Questionnaire* scale)
    : QDialog(parent), preferred_(scale ? scale : &Questionnaires::standard())
{
    setObjectName(QStringLiteral("ExportDialog"));
    setWindowTitle(QStringLiteral("خروجی"));
    auto* form = new QFormLayout(this);
    format_ = new QComboBox(this);
    format_->setObjectName(QStringLiteral("ExportFormat"));
    for (const FileType& type : fileTypes())
        format_->addItem(type.caption);
    form->addRow(QStringLiteral("نوع پرونده:"), format_);
    group_ = new QComboBox(this);
    group_->setObjectName(QStringLiteral("ExportGroup"));
    // Index 0 is "every group"; filter() treats only an index above 0 as a chosen group.
    group_->addItem(QStringLiteral("همه‌ی گروه‌ها"));
    group_->addItems(subjectGroups());
    // findText gives -1 for a text that names no group, which std::max turns into index 0, every
    // group.
    group_->setCurrentIndex(std::max(0, group_->findText(group)));
    form->addRow(QStringLiteral("گروه:"), group_);
    addDayRow(form, QStringLiteral("از تاریخ:"), QStringLiteral("ExportFrom"), &fromTick_, &from_);
    addDayRow(form, QStringLiteral("تا تاریخ:"), QStringLiteral("ExportTo"), &toTick_, &to_);
    deidentify_ = new QCheckBox(QStringLiteral("بی‌نام، برای پژوهش"), this);
    deidentify_->setObjectName(QStringLiteral("ExportDeidentify"));
    // A non-empty Failure means the ordinary export is refused: the box is then ticked and
    // disabled, leaving only the de-identified export.
    if (Permissions::check(Permissions::Action::Export)) {
        deidentify_->setChecked(true);
        deidentify_->setEnabled(false);
    }
    form->addRow(deidentify_);
    // The scale rows go in after de-identification and before the buttons, so they sit above OK
    // and Cancel.
    addScaleRows(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName(QStringLiteral("ExportButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    describeControls();
}

// The scale, when more than one has administrations, and the tick of a row per answer.
void ExportDialog::addScaleRows(QFormLayout* form)
{
    // The per-answer tick always exists; the scale selector only when more than one scale has
    // administrations.
    perAnswer_ = new QCheckBox(QStringLiteral("یک ردیف برای هر پاسخ"), this);
    perAnswer_->setObjectName(QStringLiteral("ExportLong"));
    const QList<const Questionnaire*> administered = Export::administeredScales();
    if (administered.size() > 1) {
        scale_ = new QComboBox(this);
        scale_->setObjectName(QStringLiteral("ExportScale"));
        for (const Questionnaire* scale : administered)
            scale_->addItem(scale->title, scale->id);
        // Each item carries the scale's id as data, which selects the preferred scale, or the
        // first one when it has no administrations.
        scale_->setCurrentIndex(std::max(0, scale_->findData(preferred_->id)));
        form->addRow(QStringLiteral("مقیاس:"), scale_);
        Accessible::describe(
            scale_, QStringLiteral("مقیاس"),
            QStringLiteral(
                "مقیاسی که اجراهای آن در خروجی می‌آیند"));
        // Connected only when scale_ exists, because offerEveryScale uses scale_ without checking
        // it.
        connect(perAnswer_, &QCheckBox::toggled, this, &ExportDialog::offerEveryScale);
    }
    form->addRow(perAnswer_);
}

// With a row per answer, every scale may go into one table: offered first and chosen.
void ExportDialog::offerEveryScale(bool perAnswer)
{
    // The "every scale" item is the only one inserted without data, so item 0 having no data marks
    // it as offered.
    const bool offered = scale_->itemData(0).isNull();
    if (perAnswer && !offered) {
        scale_->insertItem(0, QStringLiteral("همه‌ی مقیاس‌ها"));
        scale_->setCurrentIndex(0);
    } else if (!perAnswer && offered) {
        scale_->removeItem(0);
        // Removing the item brings the choice back to the preferred scale, or the first when it is
        // absent.
        scale_->setCurrentIndex(std::max(0, scale_->findData(preferred_->id)));
    }
}

void ExportDialog::describeControls()
{
    Accessible::describeChildren(
        this,
        {{"ExportLong", QStringLiteral("یک ردیف برای هر پاسخ"),
          QStringLiteral("اگر زده شود، هر پاسخ یک ردیف است: کد، مقیاس، نسخه، "
                         "شماره‌ی اجرا، زمان، پرسش و پاسخ")},
         {"ExportFormat", QStringLiteral("نوع پرونده"),
          QStringLiteral("CSV، اکسل، SPSS یا FHIR: نوع پرونده خروجی را برگزینید")},
         {"ExportGroup", QStringLiteral("گروه"),
          QStringLiteral(
              "گروهی که آزمودنی‌های آن در خروجی می‌آیند، یا همه گروه‌ها")},
         {"ExportFromOn", QStringLiteral("از تاریخ"),
          QStringLiteral(
              "اگر زده شود، فقط اجراهای از این تاریخ به بعد می‌آیند")},
         {"ExportFrom", QStringLiteral("تاریخ آغاز"),
          QStringLiteral(
              "نخستین روز اجراهایی که در خروجی می‌آیند، به تقویم شمسی")},
         {"ExportToOn", QStringLiteral("تا تاریخ"),
          QStringLiteral(
              "اگر زده شود، فقط اجراهای تا این تاریخ می‌آیند")},
         {"ExportTo", QStringLiteral("تاریخ پایان"),
          QStringLiteral(
              "واپسین روز اجراهایی که در خروجی می‌آیند، به تقویم شمسی")},
         {"ExportDeidentify", QStringLiteral("بی‌نام، برای پژوهش"),
          QStringLiteral(
              "بدون نام و متن آزاد، با کد مستعار و تاریخ‌های جابه‌جاشده، و "
              "دفترچه‌ی متغیرها کنار پرونده")}});
    Accessible::describeDialogButtons(this);
}

QDateEdit* ExportDialog::dayPicker(const QString& name)
{
    // Starts at today and disabled; the tick added by addDayRow enables it.
    auto* picker = new QDateEdit(QDate::currentDate(), this);
    picker->setObjectName(name);
    // The edit and its popup calendar both get the Jalali calendar, so typed dates and picked days
    // agree.
    picker->setCalendar(QCalendar(QCalendar::System::Jalali));
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    picker->setCalendarPopup(true);
    picker->calendarWidget()->setCalendar(QCalendar(QCalendar::System::Jalali));
    useIranianWeek(picker->calendarWidget());
    picker->setEnabled(false);
    return picker;
}

// A day limit: a tick that turns it on, and the picker of the day.
void ExportDialog::addDayRow(QFormLayout* form, const QString& caption, const QString& name,
                             QCheckBox** tick, QDateEdit** picker)
{
    *tick = new QCheckBox(caption, this);
    (*tick)->setObjectName(name + QStringLiteral("On"));
    *picker = dayPicker(name);
    // The tick's state drives the picker's enabled state; filter() reads the date only while the
    // tick is checked.
    connect(*tick, &QCheckBox::toggled, *picker, &QWidget::setEnabled);
    form->addRow(*tick, *picker);
}

ExportWriter::Format ExportDialog::format() const
{
    // std::max keeps the index valid when the combo has no current item, giving the first type.
    return fileTypes().at(std::max(0, format_->currentIndex())).format;
}

bool ExportDialog::deidentified() const
{
    return deidentify_->isChecked();
}

ExportTable::Layout ExportDialog::layout() const
{
    // Starts from the preferred scale and the per-answer tick.
    ExportTable::Layout layout{preferred_, perAnswer_->isChecked()};
    if (scale_)
        layout.scale = Export::scaleOf(scale_->currentData().toString());
    else if (layout.perAnswer)
        layout.scale = nullptr; // every scale: there is no other
    return layout;
}

ExportTable::Filter ExportDialog::filter() const
{
    ExportTable::Filter filter;
    // Index 0, every group, leaves the group unset.
    if (group_->currentIndex() > 0)
        filter.group = group_->currentText();
    // An unticked limit stays unset, leaving that end of the range open.
    if (fromTick_->isChecked())
        filter.from = from_->date();
    if (toTick_->isChecked())
        filter.to = to_->date();
    return filter;
}

namespace ExportFlow {
void run(QWidget* owner, const QString& group, const Questionnaire& scale)
{
    ExportDialog choices(group, owner, &scale);
    if (choices.exec() != QDialog::Accepted)
        return;
    const ExportTable::Filter filter = choices.filter();
    // The range is checked before the save dialog, so a reversed range stops before any file is
    // chosen.
    if (const Failure reversed = Export::checkDays(filter)) {
        Notice::warn(owner, ExportText::persian(reversed, QString()));
        return;
    }
    const QString target = chooseTarget(owner, typeOf(choices.format()));
    if (target.isEmpty())
        return;
    // The layout and the de-identification choice are read from the dialog after exec, while it is
    // still alive.
    Export action(choices.layout());
    action.setDeidentified(choices.deidentified());
    if (!writeRows(owner, action, target, filter))
        return;
    Notice::tell(owner, QMessageBox::Information, QStringLiteral("خروجی"),
                 QStringLiteral("%1 ردیف در «%2» نوشته شد.")
                     .arg(action.rowsWritten())
                     .arg(QDir::toNativeSeparators(target)));
    // A non-zero untrailed count adds a second warning after the success notice.
    if (action.untrailed())
        Notice::warn(owner, ExportText::untrailedPersian(action.untrailed()));
}

} // namespace ExportFlow
