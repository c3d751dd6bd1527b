/*
 * Runs the scales dialog. A table lists the built-in scale and the installed ones from ScaleStore,
 * with buttons to switch, show or save the selected definition. A file row previews a definition
 * file and installs it through ScaleSetup. previewed_ holds the last file that read without a
 * problem; any edit of the path clears it, and only it can be installed, so what is installed is
 * the questionnaire the preview read. installed_ matches table rows from 1 on, row 0 being the
 * built-in scale. refresh() rebuilds both, and showSelection() sets the buttons from the selection
 * and mayChange_.
 */
#include "appearance/FrmScales.h"

#include "actions/Permissions.h"
#include "actions/ScaleSetup.h"
#include "appearance/ApplyTheme.h"
#include "data/Accounts.h"
#include "data/ClinicSettings.h"
#include "data/DurableFile.h"
#include "questionnaire/Questionnaires.h"
#include "questionnaire/ScaleDefinition.h"
#include "ui/Accessible.h"
#include "ui/FailureText.h"
#include "ui/LineDirection.h"
#include "ui/Notice.h"
#include "ui/ScaleDefinitionText.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Used as both the window title and the title of this screen's information notices.
const QString Title = QStringLiteral("مقیاس‌ها");
// Two filters separated by ";;": definition files first, then all files.
const QString DefinitionFilter =
    QStringLiteral("تعریف مقیاس (*.json);;همه پرونده‌ها (*)");

// Each option becomes "label (value)", joined with a Persian comma; an empty list gives an empty
// string.
QString optionsText(const QList<QuestionnaireOption>& options)
{
    QStringList shown;
    for (const QuestionnaireOption& option : options)
        shown << QStringLiteral("%1 (%2)").arg(option.label).arg(option.value);
    return shown.join(QStringLiteral("، "));
}

// What the screen shows of a definition before it is installed: its names, every item with
// the options it offers and whether it is scored in reverse, the bands and the alerts.
QString previewText(const Questionnaire& scale)
{
    // The checksum is shown beside the id and version, so the reader can compare it with a known
    // copy before installing.
    QStringList lines{QStringLiteral("عنوان: %1").arg(scale.title),
                      QStringLiteral("شناسه: %1    نسخه: %2").arg(scale.id, scale.version),
                      QStringLiteral("چکیده (SHA-256): %1").arg(scale.checksum)};
    if (!scale.instruction.isEmpty())
        lines << QStringLiteral("راهنما: %1").arg(scale.instruction);
    if (!scale.options.isEmpty())
        lines << QStringLiteral("گزینه‌ها: %1").arg(optionsText(scale.options));
    lines << QString() << QStringLiteral("پرسش‌ها (%1):").arg(scale.itemCount());
    // Items are numbered from 1 for the reader and indexed at number − 1, so itemCount() must not
    // exceed items.size().
    for (int number = 1; number <= scale.itemCount(); ++number) {
        const QuestionnaireItem& item = scale.items.at(number - 1);
        QString line = QStringLiteral("%1. [%2] %3").arg(number).arg(item.linkId, item.text);
        // Reverse-scored items get a marker after their text.
        if (item.reverse)
            line += QStringLiteral("  (وارونه)");
        lines << line;
        if (!item.options.isEmpty())
            lines << QStringLiteral("    گزینه‌ها: %1").arg(optionsText(item.options));
    }
    lines << QString() << QStringLiteral("بازه‌های نمره:");
    for (const QuestionnaireBand& band : scale.bands) {
        // A band from 0 to 4 gives "0 تا 4: " followed by its text; a source, when present, is
        // appended in brackets.
        QString line =
            QStringLiteral("%1 تا %2: %3").arg(band.lowest).arg(band.highest).arg(band.text);
        if (!band.source.isEmpty())
            line += QStringLiteral(" (منبع: %1)").arg(band.source);
        lines << line;
    }
    // The alerts heading appears only when there are alerts, while the bands heading is always
    // written.
    if (!scale.alerts.isEmpty()) {
        lines << QString() << QStringLiteral("هشدارها:");
        for (const QuestionnaireAlert& alert : scale.alerts)
            lines << QStringLiteral("%1، %2: %3").arg(alert.linkId, alert.condition(), alert.text);
    }
    // Joined with newlines; CmdPreview_Click splits on the same character to give one list row per
    // line.
    return lines.join(QLatin1Char('\n'));
}

// spokenName may be an empty QString; the caption and the description are passed to
// Accessible::describe as given.
QAbstractButton* screenButton(QWidget* parent, const char* name, const QString& caption,
                              const QString& spokenName, const QString& description)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    Accessible::describe(button, spokenName, description);
    return button;
}

// Selectable and enabled but not editable, which backs up the table's NoEditTriggers.
QTableWidgetItem* cell(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

// Changes are allowed when no role is signed in; otherwise the signed-in role must be allowed the
// Scales action. The answer is taken once, when the dialog is built.
bool mayChangeScales()
{
    const std::optional<Accounts::Role> role = Accounts::signedInRole();
    return !role || Permissions::allows(*role, Permissions::Action::Scales);
}

} // namespace

FrmScales::FrmScales(QWidget* parent) : QDialog(parent), mayChange_(mayChangeScales())
{
    setObjectName(QStringLiteral("FrmScales"));
    setWindowTitle(Title);
    setLayoutDirection(Qt::RightToLeft);
    resize(760, 560);
    auto* column = new QVBoxLayout(this);
    // The build functions create the widgets the layout places below, so they must run first;
    // setBuddy at the file caption needs txtFile_ to exist already.
    buildList();
    buildFileRow();
    buildPreview();
    column->addWidget(grid_, 2);
    auto* listButtons = new QHBoxLayout;
    for (QAbstractButton* button : {cmdSwitch_, cmdShow_, cmdSave_})
        listButtons->addWidget(button);
    listButtons->addStretch();
    column->addLayout(listButtons);
    auto* fileRow = new QHBoxLayout;
    auto* fileCaption = new QLabel(QStringLiteral("پرونده تعریف:"), this);
    fileCaption->setObjectName(QStringLiteral("LblFile"));
    fileCaption->setBuddy(txtFile_);
    fileRow->addWidget(fileCaption);
    fileRow->addWidget(txtFile_, 1);
    for (QAbstractButton* button : {cmdBrowse_, cmdPreview_, cmdInstall_})
        fileRow->addWidget(button);
    column->addLayout(fileRow);
    column->addWidget(txtPreview_, 3);
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(cmdClose_);
    column->addLayout(closeRow);
    // The theme is applied after every widget exists, so all of them get it.
    ApplyTheme(this, ClinicSettings::instance().theme());
    // Runs last, because refresh() calls showSelection(), which touches every button.
    refresh();
}

void FrmScales::buildList()
{
    // Five columns: id, version, item count, title and state. Column 3, the title, is the one
    // stretched below.
    grid_ = new QTableWidget(0, 5, this);
    grid_->setObjectName(QStringLiteral("GridScales"));
    grid_->setHorizontalHeaderLabels({QStringLiteral("شناسه"), QStringLiteral("نسخه"),
                                      QStringLiteral("پرسش‌ها"), QStringLiteral("عنوان"),
                                      QStringLiteral("وضعیت")});
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    grid_->setTabKeyNavigation(false); // Tab goes on to the buttons; the arrows move in the list
    grid_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    Accessible::describe(
        grid_, QStringLiteral("فهرست مقیاس‌ها"),
        QStringLiteral(
            "هر مقیاس با شناسه، نسخه، شمار پرسش‌ها، عنوان و روشن یا خاموش بودن آن"));
    // Every selection change re-enables the buttons for the new row.
    connect(grid_, &QTableWidget::itemSelectionChanged, this, &FrmScales::showSelection);
    cmdSwitch_ = screenButton(
        this, "CmdSwitch", QStringLiteral("خاموش کردن"), QStringLiteral("روشن یا خاموش کردن"),
        QStringLiteral(
            "مقیاس انتخاب‌شده را خاموش یا روشن می‌کند؛ نتایج پیشین آن می‌ماند"));
    cmdShow_ = screenButton(
        this, "CmdShow", QStringLiteral("نمایش تعریف"), QString(),
        QStringLiteral(
            "تعریف مقیاس انتخاب‌شده را در پایین صفحه نشان می‌دهد"));
    cmdSave_ = screenButton(
        this, "CmdSave", QStringLiteral("ذخیره در پرونده"), QString(),
        QStringLiteral(
            "تعریف مقیاس انتخاب‌شده را در پرونده‌ای ذخیره می‌کند"));
    connect(cmdSwitch_, &QAbstractButton::clicked, this, &FrmScales::CmdSwitch_Click);
    connect(cmdShow_, &QAbstractButton::clicked, this, &FrmScales::CmdShow_Click);
    connect(cmdSave_, &QAbstractButton::clicked, this, &FrmScales::CmdSave_Click);
}

void FrmScales::buildFileRow()
{
    txtFile_ = new QLineEdit(this);
    txtFile_->setObjectName(QStringLiteral("TxtFile"));
    followTextDirection(txtFile_);
    Accessible::describe(
        txtFile_, QStringLiteral("پرونده تعریف مقیاس"),
        QStringLiteral(
            "مسیر پرونده JSON مقیاس یا Questionnaire از FHIR که نصب می‌شود"));
    cmdBrowse_ = screenButton(
        this, "CmdBrowse", QStringLiteral("انتخاب پرونده…"), QString(),
        QStringLiteral(
            "پرونده تعریف مقیاس را از پوشه‌ها انتخاب می‌کند"));
    cmdPreview_ = screenButton(
        this, "CmdPreview", QStringLiteral("پیش‌نمایش"),
        QStringLiteral("پیش‌نمایش پرونده"),
        QStringLiteral(
            "پرونده را بررسی می‌کند و پرسش‌ها، گزینه‌ها و بازه‌های آن را نشان می‌دهد"));
    cmdInstall_ = screenButton(
        this, "CmdInstall", QStringLiteral("نصب"), QStringLiteral("نصب مقیاس"),
        QStringLiteral(
            "مقیاسی را که پیش‌نمایش آن دیده شد نصب می‌کند"));
    connect(txtFile_, &QLineEdit::textChanged, this, &FrmScales::fileChanged);
    // Enter in the path box previews, just as the Preview button does.
    connect(txtFile_, &QLineEdit::returnPressed, this, &FrmScales::CmdPreview_Click);
    connect(cmdBrowse_, &QAbstractButton::clicked, this, &FrmScales::CmdBrowse_Click);
    connect(cmdPreview_, &QAbstractButton::clicked, this, &FrmScales::CmdPreview_Click);
    connect(cmdInstall_, &QAbstractButton::clicked, this, &FrmScales::CmdInstall_Click);
}

void FrmScales::buildPreview()
{
    // One line of the preview or of the definition a row, read line by line.
    txtPreview_ = new QListWidget(this);
    txtPreview_->setObjectName(QStringLiteral("TxtPreview"));
    txtPreview_->setWordWrap(true);
    Accessible::describe(
        txtPreview_, QStringLiteral("پیش‌نمایش و تعریف مقیاس"),
        QStringLiteral(
            "پرسش‌ها، گزینه‌ها و بازه‌های پرونده بررسی‌شده، یا تعریف مقیاس انتخاب‌شده"));
    cmdClose_ = screenButton(this, "CmdClose", QStringLiteral("بستن"),
                             QStringLiteral("بستن صفحه مقیاس‌ها"),
                             QStringLiteral("صفحه مقیاس‌ها را می‌بندد"));
    connect(cmdClose_, &QAbstractButton::clicked, this, &QWidget::close);
}

// The list as the store holds it: the built-in scale first, then every installed version.
void FrmScales::refresh()
{
    // installed_ is cleared first, so a failed listing still leaves a table with only the built-in
    // row.
    installed_.clear();
    if (const Failure failure = ScaleStore::list(&installed_))
        FailureText::show(
            QStringLiteral("فهرست مقیاس‌های نصب‌شده خوانده نشد."),
            failure);
    const Questionnaire& builtIn = Questionnaires::standard();
    // One row per installed version plus row 0 for the built-in scale; with three installed, rows
    // 0 to 3.
    grid_->setRowCount(static_cast<int>(installed_.size()) + 1);
    const auto fill = [this](int row, const QStringList& texts) {
        for (int column = 0; column < texts.size(); ++column)
            grid_->setItem(row, column, cell(texts.at(column)));
    };
    // The built-in scale's state is fixed as always on, since it has no switch.
    fill(0, {builtIn.id, builtIn.version, QString::number(builtIn.itemCount()), builtIn.title,
             QStringLiteral("همیشه روشن")});
    // Table row r shows installed_[r − 1].
    for (int row = 1; row <= installed_.size(); ++row) {
        const ScaleStore::Row& scale = installed_.at(row - 1);
        fill(row, {scale.id, scale.version, QString::number(scale.items), scale.title,
                   scale.enabled ? QStringLiteral("روشن") : QStringLiteral("خاموش")});
    }
    grid_->resizeColumnsToContents();
    // The row count and items have just been replaced, so the buttons are set again from whatever
    // selection remains.
    showSelection();
}

int FrmScales::selectedRow() const
{
    const QList<QTableWidgetItem*> chosen = grid_->selectedItems();
    // With whole-row single selection every selected item shares one row, so the first item's row
    // is the answer; −1 when nothing is selected.
    return chosen.isEmpty() ? -1 : chosen.first()->row();
}

const ScaleStore::Row* FrmScales::selectedInstalled() const
{
    const int row = selectedRow();
    // Row 0, the built-in scale, and no selection both give nullptr; row 2 gives installed_[1].
    return row >= 1 && row <= installed_.size() ? &installed_.at(row - 1) : nullptr;
}

// The buttons follow the selected row: the built-in scale has no switch; a switched-off scale
// is switched on.
void FrmScales::showSelection()
{
    const ScaleStore::Row* installed = selectedInstalled();
    // Switching needs both the permission and an installed row.
    cmdSwitch_->setEnabled(mayChange_ && installed);
    // The label says "switch on" only for an installed scale that is off; otherwise, including
    // when nothing is selected, it says "switch off".
    cmdSwitch_->setText(installed && !installed->enabled ? QStringLiteral("روشن کردن")
                                                         : QStringLiteral("خاموش کردن"));
    cmdShow_->setEnabled(selectedRow() >= 0);
    cmdSave_->setEnabled(selectedRow() >= 0);
    // Install needs both the permission and a file that previewed without a problem.
    cmdInstall_->setEnabled(mayChange_ && previewed_.has_value());
    // The tooltips are set only when changes are not allowed; mayChange_ does not change while the
    // dialog is open, so they never need clearing.
    if (!mayChange_) {
        const QString why = QStringLiteral(
            "فقط مدیر می‌تواند مقیاس نصب یا روشن و خاموش کند");
        cmdSwitch_->setToolTip(why);
        cmdInstall_->setToolTip(why);
    }
}

void FrmScales::fileChanged()
{
    // Any edit to the path, including Browse's setText, discards the preview, so an install never
    // uses a file other than the one shown.
    previewed_.reset();
    showSelection();
}

void FrmScales::CmdBrowse_Click()
{
    QFileDialog dialog(this, QStringLiteral("انتخاب پرونده تعریف مقیاس"),
                       QFileInfo(txtFile_->text()).path(), DefinitionFilter);
    dialog.setObjectName(QStringLiteral("OpenDefinition"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // setText fires fileChanged first, which clears any old preview, and the chosen file is then
    // previewed at once.
    txtFile_->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
    CmdPreview_Click();
}

// The file checked as the command line checks it; what it holds is shown, ready to install.
void FrmScales::CmdPreview_Click()
{
    // Cleared before reading, so a file that fails leaves nothing installable and an empty
    // preview.
    previewed_.reset();
    txtPreview_->clear();
    Questionnaire scale;
    // A DefinitionProblem that tests true means the file cannot be installed; it is put into
    // Persian for the notice.
    if (const DefinitionProblem problem = ScaleStore::readFile(txtFile_->text(), &scale)) {
        // The buttons are set before the modal notice, so Install is already disabled while the
        // message is up.
        showSelection();
        Notice::tell(this, QMessageBox::Critical, Notice::ErrorTitle,
                     QStringLiteral("این پرونده نصب نمی‌شود: %1")
                         .arg(ScaleDefinitionText::persian(problem)));
        return;
    }
    // The preview reads right to left; CmdShow_Click switches the list to left to right for JSON.
    txtPreview_->setLayoutDirection(Qt::RightToLeft);
    txtPreview_->addItems(previewText(scale).split(QLatin1Char('\n')));
    // Set only after a successful read, so Install follows the preview that is on screen.
    previewed_ = scale;
    showSelection();
}

void FrmScales::CmdInstall_Click()
{
    if (!previewed_)
        return;
    // Copied first, so the values for the notice remain after previewed_ is reset.
    const Questionnaire scale = *previewed_;
    DefinitionProblem refused;
    bool already = false;
    // Two ways to fail: a Failure from the store, or a definition ScaleSetup refuses. already
    // reports that the same id, version and content were installed earlier.
    if (const Failure failure = ScaleSetup::install(scale, &refused, &already)) {
        FailureText::show(QStringLiteral("مقیاس نصب نشد."), failure);
        return;
    }
    if (refused) {
        Notice::tell(
            this, QMessageBox::Critical, Notice::ErrorTitle,
            QStringLiteral("مقیاس نصب نشد: %1").arg(ScaleDefinitionText::persian(refused)));
        return;
    }
    // The preview is used up by the install, and refresh() brings the new row into the table.
    previewed_.reset();
    refresh();
    Notice::tell(
        this, QMessageBox::Information, Title,
        already
            ? QStringLiteral(
                  "مقیاس «%1» نسخه «%2» پیش‌تر با همین محتوا نصب شده بود.")
                  .arg(scale.id, scale.version)
            : QStringLiteral("مقیاس «%1» نسخه «%2» نصب شد.").arg(scale.id, scale.version));
}

// Switching off keeps the scale and its results; it is no longer offered at Run test.
void FrmScales::CmdSwitch_Click()
{
    const ScaleStore::Row* installed = selectedInstalled();
    if (!installed)
        return;
    const ScaleStore::Row scale = *installed;
    // Only switching off asks first, and the default answer is No; switching on goes straight
    // through.
    if (scale.enabled &&
        Notice::ask(
            this, QMessageBox::Question, Title,
            QStringLiteral(
                "مقیاس «%1» خاموش شود؟\nنتایج پیشین آن می‌ماند و "
                "در اجرای تست دیگر پیشنهاد نمی‌شود.")
                .arg(scale.title),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    // The row is taken before refresh() rebuilds the table, so the same row can be selected again
    // afterwards.
    const int row = selectedRow();
    // The new state is the opposite of the one listed.
    if (const Failure failure = ScaleSetup::setEnabled(scale.id, scale.version, !scale.enabled)) {
        FailureText::show(QStringLiteral("مقیاس روشن یا خاموش نشد."), failure);
        return;
    }
    refresh();
    grid_->setCurrentCell(row, 0);
}

// The selected scale's definition in our format: the built-in one as the program holds it,
// an installed one as it was installed.
std::optional<QByteArray> FrmScales::selectedDefinition()
{
    // Row 0 is written from the built-in questionnaire the program holds.
    if (selectedRow() == 0)
        return ScaleDefinition::write(Questionnaires::standard());
    const ScaleStore::Row* installed = selectedInstalled();
    if (!installed)
        return std::nullopt;
    QByteArray json;
    // An installed scale's definition is read back from the store as it was installed.
    if (const Failure failure = ScaleStore::definition(installed->id, installed->version, &json)) {
        FailureText::show(QStringLiteral("تعریف مقیاس خوانده نشد."), failure);
        return std::nullopt;
    }
    return json;
}

void FrmScales::CmdShow_Click()
{
    const std::optional<QByteArray> json = selectedDefinition();
    if (!json)
        return;
    txtPreview_->clear();
    txtPreview_->setLayoutDirection(Qt::LeftToRight); // JSON reads left to right
    // One list row per line of the JSON.
    txtPreview_->addItems(QString::fromUtf8(*json).split(QLatin1Char('\n')));
}

// The definition written whole to the chosen file (a temporary file beside it, then one
// rename), readable by its owner only.
void FrmScales::CmdSave_Click()
{
    const int row = selectedRow();
    if (row < 0)
        return;
    // The suggested name joins the id and version cells of the row, for example id "x" and version
    // "2" give "x-2.json".
    const QString suggested = grid_->item(row, 0)->text() + QLatin1Char('-') +
                              grid_->item(row, 1)->text() + QStringLiteral(".json");
    QFileDialog dialog(this, QStringLiteral("ذخیره تعریف مقیاس"), QDir::home().filePath(suggested),
                       DefinitionFilter);
    dialog.setObjectName(QStringLiteral("SaveDefinition"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    // The definition is fetched only after the dialog is accepted, so a cancelled dialog reads
    // nothing from the store.
    const std::optional<QByteArray> json = selectedDefinition();
    if (!json)
        return;
    QString error;
    // DurableFile::write fills error on failure, and that text is shown after the native form of
    // the path.
    if (!DurableFile::write(path, *json, &error)) {
        Notice::tell(this, QMessageBox::Critical, Notice::ErrorTitle,
                     QStringLiteral("تعریف در «%1» ذخیره نشد: %2")
                         .arg(QDir::toNativeSeparators(path), error));
        return;
    }
    Notice::tell(this, QMessageBox::Information, Title,
                 QStringLiteral("تعریف در «%1» ذخیره شد.").arg(QDir::toNativeSeparators(path)));
}
