/*
 * The code-finder window: a table of subjects filtered by one of three editable selectors (first
 * name, last name, group), with buttons that print the group's report, export, open a subject's
 * history and show a group picture. The constructor builds the widgets, reads the first result and
 * calls Form_Load, which applies the theme, reads all subjects into subjects_ and only then gives
 * the two name selectors their models. Each selector's handler blanks the other two under a signal
 * blocker and calls filterGrid, which refilters subjects_ and rebinds both the grid model and the
 * hidden box Text2 from it. Text3 holds the first result's id, read again after each print.
 */
#include "lookup/FrmCode.h"

#include "actions/Permissions.h"
#include "appearance/ApplyTheme.h"
#include "appearance/ThemeBox.h"
#include "data/ClinicSettings.h"
#include "data/Columns.h"
#include "data/LatestResults.h"
#include "data/ResultStore.h"
#include "lookup/ExportDialog.h"
#include "lookup/SubjectModels.h"
#include "questionnaire/Questionnaires.h"
#include "report/PrintResultReport.h"
#include "ui/Accessible.h"
#include "ui/BoxCaption.h"
#include "ui/FailureText.h"
#include "ui/Fonts.h"
#include "ui/HiddenBox.h"
#include "ui/ScaleChoice.h"
#include "ui/TimedMessage.h"
#include "ui/Twips.h"
#include "ui/WindowRequests.h"

#include "history/FrmGroupPicture.h"

#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

// The window opened without a scale works on the standard questionnaire.
FrmCode::FrmCode(QWidget* parent) : FrmCode(Questionnaires::standard(), parent) {}

FrmCode::FrmCode(const Questionnaire& scale, QWidget* parent)
    : QWidget(parent, Qt::Window), scale_(scale)
{
    setObjectName(QStringLiteral("FrmCode"));
    setWindowTitle(QStringLiteral("کد آزمودني"));
    // Fixed size; the controls below are placed at absolute twip positions, not by a layout.
    setFixedSize(twips(9900), twips(5640));
    buildHiddenBoxes();
    buildGrid();
    buildSelectors();
    buildButtons();
    // The build steps must precede Form_Load, which fills the selectors they create and the grid
    // model.
    showFirstResult();
    Form_Load();
}

// The selectors outlive this part of the screen while it is taken down: their changes must no
// longer reach the handlers.
FrmCode::~FrmCode()
{
    // The list must name every selector that whenChosen connected; disconnect(this) cuts all their
    // connections to this window, and the event filters are removed so eventFilter is not called
    // during destruction.
    for (QComboBox* combo : {dataCombo6_, dataCombo1_, combo3_}) {
        combo->disconnect(this);
        combo->removeEventFilter(this);
        combo->lineEdit()->removeEventFilter(this);
    }
}

void FrmCode::buildHiddenBoxes()
{
    text1_ = themeBox(this, QStringLiteral("Text1"));
    text2_ = hiddenBox(this, QStringLiteral("Text2"));
    text3_ = hiddenBox(this, QStringLiteral("Text3"));
}

void FrmCode::buildGrid()
{
    auto* caption = new QLabel(QStringLiteral("مشخصات آزمودني"), this);
    caption->setObjectName(QStringLiteral("DataGrid1Caption"));
    caption->setTextFormat(Qt::PlainText);
    caption->setFont(Fonts::titr(12));
    caption->setAlignment(Qt::AlignCenter);
    caption->setGeometry(twipsRect(120, 120, 5880, 420));

    // Code is column 0, which CmdHistory_Click reads as the subject's code.
    gridModel_ = new SubjectGridModel({SubjectColumn::Code, SubjectColumn::FirstName,
                                       SubjectColumn::LastName, SubjectColumn::Group},
                                      {QStringLiteral("کد"), QStringLiteral("نام"),
                                       QStringLiteral("نام خانوادگي"), QStringLiteral("گروه")},
                                      this);
    dataGrid1_ = new QTableView(this);
    dataGrid1_->setObjectName(QStringLiteral("DataGrid1"));
    dataGrid1_->setGeometry(twipsRect(120, 600, 5880, 4920));
    dataGrid1_->setModel(gridModel_);
    dataGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dataGrid1_->setTabKeyNavigation(false); // Tab leaves the table; arrows move in it
    dataGrid1_->setSelectionBehavior(QAbstractItemView::SelectRows);
    dataGrid1_->verticalHeader()->hide();
    dataGrid1_->verticalHeader()->setDefaultSectionSize(twips(360));
    dataGrid1_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
}

QComboBox* FrmCode::selector(const QString& name, const QString& caption, const QString& labelName,
                             int top)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(name);
    combo->setEditable(true);
    // NoInsert keeps typed text from being added to the list when Enter is pressed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo->setGeometry(twipsRect(6000, top, 2460, 420));
    // Each selector's caption sits to its right at the same height.
    boxCaption(caption, combo, twipsRect(8520, top, 1260, 420))->setObjectName(labelName);
    return combo;
}

// A name list: each name of the subjects once, sorted, fetched as the list scrolls; typing
// offers the first names that begin with what was typed, looked up at each keystroke.
void FrmCode::setUpNameList(QComboBox* combo, const QString& column)
{
    // Signals stay blocked while the model is swapped and the text is blanked, so the handler does
    // not filter on these changes.
    const QSignalBlocker silent(combo);
    combo->setModel(new DistinctValuesModel(column, combo));
    auto* offered = new PrefixValuesModel(column, combo);
    auto* completer = new QCompleter(offered, combo);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    combo->setCompleter(completer);
    // textEdited comes only from the user's edits, not from setText, so blanking never resets the
    // prefix model.
    connect(combo->lineEdit(), &QLineEdit::textEdited, offered, &PrefixValuesModel::setPrefix);
    blank(combo);
}

// A selector's handler runs when its text changes, by typing or by choosing an entry; a name
// list's also on a click in it.
void FrmCode::whenChosen(QComboBox* combo, void (FrmCode::*handler)(), bool onClick)
{
    // Choosing an entry can emit both signals, so a handler may run twice for one choice; each run
    // refilters from scratch and gives the same grid.
    connect(combo, &QComboBox::editTextChanged, this, handler);
    connect(combo, &QComboBox::activated, this, handler);
    if (onClick) {
        // Clicks on the editable part reach the line edit, not the combo, so both are filtered.
        combo->installEventFilter(this);
        combo->lineEdit()->installEventFilter(this);
    }
}

void FrmCode::buildSelectors()
{
    dataCombo6_ = selector(QStringLiteral("DataCombo6"), QStringLiteral(" :نام "),
                           QStringLiteral("SkinLabel21(1)"), 840);
    dataCombo1_ = selector(QStringLiteral("DataCombo1"), QStringLiteral(" :نام خانوادگي"),
                           QStringLiteral("SkinLabel21(0)"), 1560);
    combo3_ = selector(QStringLiteral("Combo3"), QStringLiteral(" :گروه"),
                       QStringLiteral("SkinLabel21(2)"), 2280);
    // The group selector gets its items here, while the name selectors get theirs in Form_Load.
    combo3_->addItems(subjectGroups());
    combo3_->setCompleter(nullptr); // a group is matched exactly as typed
    blank(combo3_);
    // The prompt text is set before whenChosen connects the handler, so it does not run a filter
    // by that text.
    combo3_->lineEdit()->setText(QStringLiteral("جنسيت را انتخاب كنيد"));
    whenChosen(combo3_, &FrmCode::Combo3_Change, false);
    // Only the name selectors refilter on a click; the group selector does not.
    whenChosen(dataCombo1_, &FrmCode::DataCombo1_Change, true);
    whenChosen(dataCombo6_, &FrmCode::DataCombo6_Change, true);
}

void FrmCode::buildButtons()
{
    const auto button = [this](const char* name, const QString& caption, int top) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(twipsRect(6720, top, 2400, 480));
        return b;
    };
    connect(button("Command1", QStringLiteral("پرينت"), 3960), &QPushButton::clicked, this,
            &FrmCode::Command1_Click);
    connect(button("Command6", QStringLiteral("خروج"), 4680), &QPushButton::clicked, this,
            &FrmCode::Command6_Click);
    // The export, in the free space between the history buttons and the print button.
    connect(button("CmdExport", QStringLiteral("خروجی"), 3390), &QPushButton::clicked, this,
            &FrmCode::CmdExport_Click);
    // describeControls runs after all buttons exist, since it finds them by object name.
    buildHistoryButtons();
    describeControls();
}

void FrmCode::describeControls()
{
    Accessible::describeChildren(
        this,
        {{"DataGrid1", QStringLiteral("مشخصات آزمودنی‌ها"),
          QStringLiteral(
              "جدول کد، نام، نام خانوادگی و گروه آزمودنی‌های یافته‌شده")},
         {"DataCombo6", QStringLiteral("نام"),
          QStringLiteral("نام آزمودنی را بنویسید یا از فهرست برگزینید تا کد او پیدا شود")},
         {"DataCombo1", QStringLiteral("نام خانوادگي"),
          QStringLiteral("نام خانوادگی آزمودنی را بنویسید یا از فهرست برگزینید تا کد او پیدا شود")},
         {"Combo3", QStringLiteral("گروه"),
          QStringLiteral(
              "گروهی را برگزینید تا آزمودنی‌های آن نشان داده شوند")},
         {"Command1", QString(),
          QStringLiteral(
              "گزارش نتیجه آزمودنی‌های گروه برگزیده را چاپ می‌کند")},
         {"Command6", QStringLiteral("خروج"),
          QStringLiteral("صفحه یافتن کد را می‌بندد")},
         {"CmdExport", QStringLiteral("خروجی"),
          QStringLiteral(
              "داده‌های آزمودنی‌ها را در پرونده CSV، اکسل یا SPSS می‌نویسد")},
         {"CmdHistory", QStringLiteral("سابقه آزمودنی ردیف انتخاب‌شده"),
          QStringLiteral(
              "همه اجراهای آزمون و تغییرات آزمودنی این ردیف را نشان می‌دهد")},
         {"CmdGroupPicture", QStringLiteral("تصویر گروه انتخاب‌شده"),
          QStringLiteral(
              "جدول و نمودار نمره‌های گروه برگزیده را نشان می‌دهد")}});
}

// The history of the subject on the chosen row (also by double-clicking it) and the picture
// of the chosen group, side by side between the selectors and Print.
void FrmCode::buildHistoryButtons()
{
    const auto button = [this](const char* name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(twipsRect(left, 2820, 1170, 480));
        return b;
    };
    connect(button("CmdHistory", QStringLiteral("سابقه"), 7950), &QPushButton::clicked, this,
            &FrmCode::CmdHistory_Click);
    QPushButton* groupPicture = button("CmdGroupPicture", QStringLiteral("تصویر گروه"), 6720);
    connect(groupPicture, &QPushButton::clicked, this, &FrmCode::CmdGroupPicture_Click);
    connect(dataGrid1_, &QAbstractItemView::doubleClicked, this, &FrmCode::CmdHistory_Click);
}

void FrmCode::CmdHistory_Click()
{
    // The current index, not a selection, decides the row; without one only a timed message is
    // shown.
    const QModelIndex current = dataGrid1_->currentIndex();
    if (!current.isValid()) {
        TimedMessage(this, QStringLiteral("ابتدا ردیف آزمودنی را در جدول انتخاب کنید"));
        return;
    }
    // The code is taken from column 0 of the current row, whichever cell was clicked or
    // double-clicked.
    emit WindowRequests::instance().subjectHistoryWanted(
        gridModel_->index(current.row(), 0).data().toString(), scale_.id, this);
}

void FrmCode::CmdGroupPicture_Click()
{
    // A refused permission is shown and nothing else happens.
    if (const Failure refused = Permissions::check(Permissions::Action::Statistics))
        return FailureText::show(QStringLiteral("تصویر گروه باز نشد."), refused);
    const Questionnaire* scale = chooseScale(this);
    if (!scale)
        return;
    const QString chosen = combo3_->currentText();
    // Only text that names a known group is passed; the prompt or any other typed text gives an
    // empty group.
    ShowGroupPicture(this, *scale, subjectGroups().contains(chosen) ? chosen : QString());
}

bool FrmCode::eventFilter(QObject* watched, QEvent* event)
{
    // A mouse release on a name selector or its line edit reruns its handler; the event is still
    // passed on to the base filter.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == dataCombo1_ || watched == dataCombo1_->lineEdit())
            DataCombo1_Change();
        else if (watched == dataCombo6_ || watched == dataCombo6_->lineEdit())
            DataCombo6_Change();
    }
    return QWidget::eventFilter(watched, event);
}

void FrmCode::Form_Load()
{
    ApplyTheme(this, ClinicSettings::instance().theme(), ThemeTable::Standard);
    // A read failure is shown, yet the grid is still rebound from whatever subjects_ holds.
    showReadFailure(subjects_.showAll());
    rebindGrid();
    // The name lists are set up after the subjects are read.
    setUpNameList(dataCombo6_, SubjectColumn::FirstName);
    setUpNameList(dataCombo1_, SubjectColumn::LastName);
}

void FrmCode::Combo3_Change()
{
    // Blanking is silent, so only this selector's filter runs.
    blank(dataCombo1_);
    blank(dataCombo6_);
    filterGrid(SubjectColumn::Group, combo3_->currentText());
}

void FrmCode::DataCombo1_Change()
{
    blank(dataCombo6_);
    blank(combo3_);
    filterGrid(SubjectColumn::LastName, dataCombo1_->currentText());
}

void FrmCode::DataCombo6_Change()
{
    // Filtering before blanking gives the same result as the other handlers' order, because the
    // blanking is silent.
    filterGrid(SubjectColumn::FirstName, dataCombo6_->currentText());
    blank(dataCombo1_);
    blank(combo3_);
}

void FrmCode::filterGrid(const QString& column, const QString& value)
{
    showReadFailure(subjects_.filter(column, value));
    rebindGrid();
}

void FrmCode::rebindGrid()
{
    gridModel_->show(subjects_);
    // Text2 follows the first row of the filtered set, so every filter changes it.
    text2_->setText(subjects_.firstRow(SubjectColumn::Id));
}

// The first result row, as the report's rows start.
void FrmCode::showFirstResult()
{
    ResultStore::Sheet first;
    showReadFailure(ResultStore::firstResult(&first));
    text3_->setText(first.resultId);
}

void FrmCode::showReadFailure(const Failure& failure)
{
    // Only a failed read shows a message; success is silent.
    if (failure)
        FailureText::showDetail(
            QStringLiteral("فهرست آزمودنی‌ها خوانده نشد."), failure);
}

// Blanking a selector from here does not run its own filtering.
void FrmCode::blank(QComboBox* combo)
{
    // The blocker restores the signals when the function returns; index -1 and clearing the edit
    // text together leave an editable combo showing nothing.
    const QSignalBlocker silent(combo);
    combo->setCurrentIndex(-1);
    combo->clearEditText();
}

void FrmCode::Command1_Click()
{
    if (const Failure refused = Permissions::check(Permissions::Action::Print))
        return FailureText::show(QStringLiteral("گزارش چاپ نشد."), refused);
    // The group's report by the scale chosen, when more than one is switched on.
    const Questionnaire* scale = chooseScale(this);
    if (!scale)
        return;
    // The clinic as it stands now (on a server another workstation may have changed it); a read
    // that failed has been told, and nothing is printed.
    ClinicSettings& clinic = ClinicSettings::instance();
    // After the permission check and the scale choice, the clinic is reloaded; a failure stops the
    // print.
    if (const Failure failure = clinic.reloadClinic()) {
        FailureText::showRead(failure);
        return;
    }
    // The group is the selector's text as it stands, which may be typed text or the prompt.
    const QString group = combo3_->currentText();
    PrintResultReport(this, *scale, ResultRows::ofGroup(group), clinic.clinicName(),
                      clinic.clinicAddress());
    // The first result is read again after printing and shown in Text3.
    showFirstResult();
}

// Exports the group the group selector names, or every group.
void FrmCode::CmdExport_Click()
{
    // Text that names no group makes the export dialog offer every group.
    ExportFlow::run(this, combo3_->currentText(), scale_);
}

void FrmCode::Command6_Click()
{
    close();
}
