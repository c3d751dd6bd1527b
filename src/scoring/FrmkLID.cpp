#include "scoring/FrmkLID.h"

#include "appearance/ApplyTheme.h"
#include "appearance/ThemeBox.h"
#include "data/ClinicSettings.h"
#include "data/Columns.h"
#include "data/LatestResults.h"
#include "questionnaire/Questionnaires.h"
#include "report/PrintResultReport.h"
#include "ui/Accessible.h"
#include "ui/BoxCaption.h"
#include "ui/EvenlyWrappedLabel.h"
#include "ui/FailureText.h"
#include "ui/HiddenBox.h"
#include "ui/InputBox.h"
#include "ui/Notice.h"
#include "ui/ScaleChoice.h"
#include "ui/SubjectFields.h"
#include "ui/TimedMessage.h"
#include "ui/Twips.h"
#include "ui/WindowRequests.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>

namespace {

// The names of the subject panel's boxes, in the order of subjectFields().
const QStringList& subjectBoxNames()
{
    static const QStringList names{
        QStringLiteral("Text15"), QStringLiteral("Text3(3)"), QStringLiteral("Text12"),
        QStringLiteral("Text10"), QStringLiteral("Text6"),    QStringLiteral("Text11"),
        QStringLiteral("Text7"),  QStringLiteral("Text8"),    QStringLiteral("Text9")};
    return names;
}

template <typename Label = QLabel>
Label* plainLabel(QWidget* parent, const QString& name, const QString& text, QRect place)
{
    auto* label = new Label(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setGeometry(place);
    return label;
}

} // namespace

FrmkLID::FrmkLID(QWidget* parent) : FrmkLID(Questionnaires::standard(), parent) {}

FrmkLID::FrmkLID(const Questionnaire& scale, QWidget* parent)
    : QWidget(parent, Qt::Window), scale_(&scale), scoring_(std::in_place, scale)
{
    setObjectName(QStringLiteral("FrmkLID"));
    setWindowTitle(QStringLiteral("کليد گذاري"));
    setFixedSize(twips(9360), twips(6600));
    buildHiddenBoxes();
    buildSubjectPanel();
    buildAnswerBoxes();
    buildScoreArea();
    buildButtons();
    // Until a search, the first stored rows are shown; nothing is written.
    ResultStore::Sheet first;
    if (const Failure failure = scoring_->firstRows(&first))
        FailureText::showDetail(
            QStringLiteral("اطلاعات آزمودنی‌ها خوانده نشد."), failure);
    showAnswers(first.answers);
    showSubject(first);
    showStoredResult(first);
    Form_Load();
}

void FrmkLID::buildHiddenBoxes()
{
    text1_ = themeBox(this, QStringLiteral("Text1"));
    // Text13 and Text16 show the clinic's name and address that the report prints.
    text13_ = hiddenBox(this, QStringLiteral("Text13"));
    text16_ = hiddenBox(this, QStringLiteral("Text16"));
    const auto showClinic = [this](const QString& name, const QString& address) {
        text13_->setText(name);
        text16_->setText(address);
    };
    ClinicSettings& clinic = ClinicSettings::instance();
    showClinic(clinic.clinicName(), clinic.clinicAddress());
    connect(&clinic, &ClinicSettings::clinicChanged, this, showClinic);
    text5_ = hiddenBox(this, QStringLiteral("Text5"));
}

// The subject's enrolment row, for reading: this screen never saves it.
void FrmkLID::buildSubjectPanel()
{
    frame5_ = new QGroupBox(this);
    frame5_->setObjectName(QStringLiteral("Frame5"));
    frame5_->setGeometry(twipsRect(4560, 120, 4680, 3840));
    Accessible::describe(frame5_, QStringLiteral("مشخصات آزمودنی"),
                         QStringLiteral("مشخصات آزمودنی جستجوشده، فقط برای خواندن"));
    int top = 300;
    for (qsizetype i = 0; i < subjectFields().size(); ++i) {
        const SubjectField& field = subjectFields().at(i);
        auto* box = new QLineEdit(frame5_);
        box->setObjectName(subjectBoxNames().at(i));
        box->setGeometry(twipsRect(120, top, 2800, 340));
        box->setReadOnly(true);
        // Codes, numbers and dates stand on the right like the names, whatever their script.
        box->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        Accessible::describe(box, field.spokenName, field.description);
        boxCaption(field.caption, box, twipsRect(3000, top, 1560, 340));
        subjectBoxes_.append(box);
        top += 380;
    }
    frame5_->findChild<QLineEdit*>(QStringLiteral("Text6"))->setMaxLength(3);
}

// Two rows, items 1 to 7 and 8 to 15 for fifteen items (a scale of up to seven items fills one
// row), each ascending from left to right. Longer scales scroll, fourteen boxes a row.
void FrmkLID::buildAnswerBoxes()
{
    qDeleteAll(answerWidgets_);
    answerWidgets_.clear();
    txt3_.clear();
    const int items = scale_->itemCount();
    constexpr int step = 660;
    constexpr int perRow = 14;
    if (items > 2 * perRow) {
        answerWidgets_ << answerBoxesInScrollArea();
        return;
    }
    const int first = items <= 7 ? items : items / 2;
    for (int item = 1; item <= items; ++item) {
        const bool firstRow = item <= first;
        const int count = firstRow ? first : items - first;
        const int index = firstRow ? item - 1 : item - first - 1;
        const int left = (9360 - (count * step - 120)) / 2 + index * step;
        addAnswerBox(this, item, left, firstRow ? 4320 : 5040);
    }
}

QWidget* FrmkLID::answerBoxesInScrollArea()
{
    constexpr int step = 660;
    constexpr int perRow = 14;
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("AnswerArea"));
    area->setGeometry(twipsRect(120, 3960, 9120, 1720));
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* boxes = new QWidget(area);
    const int rows = (scale_->itemCount() + perRow - 1) / perRow;
    boxes->setFixedSize(twips(perRow * step), twips(rows * 720 + 60));
    for (int item = 1; item <= scale_->itemCount(); ++item) {
        const int index = (item - 1) % perRow;
        addAnswerBox(boxes, item, 60 + index * step, 360 + (item - 1) / perRow * 720);
    }
    area->setWidget(boxes);
    area->show();
    return area;
}

// The box of an item's answer, read-only, with the item's number above it.
QLineEdit* FrmkLID::addAnswerBox(QWidget* parent, int item, int left, int top)
{
    QLabel* number =
        plainLabel(parent, {}, QString::number(item), twipsRect(left, top - 300, 540, 280));
    number->setAlignment(Qt::AlignCenter);
    auto* box = new QLineEdit(parent);
    box->setObjectName(QStringLiteral("Txt3(%1)").arg(item));
    box->setGeometry(twipsRect(left, top, 540, 360));
    box->setAlignment(Qt::AlignCenter);
    box->setReadOnly(true);
    Accessible::describe(
        box, QStringLiteral("پاسخ پرسش %1").arg(item),
        QStringLiteral("پاسخ ثبت‌شده آزمودنی به پرسش %1").arg(item));
    txt3_.append(box);
    if (parent == this) {
        number->show();
        box->show();
        answerWidgets_ << number << box;
    }
    return box;
}

void FrmkLID::buildScoreArea()
{
    scoreHeading_ = plainLabel(this, QStringLiteral("SkinLabel1(1)"),
                               QStringLiteral("ميزان افسردگي"), twipsRect(2400, 360, 1920, 420));
    scoreHeading_->setAlignment(Qt::AlignCenter);
    txt6_ = new QLineEdit(this);
    txt6_->setObjectName(QStringLiteral("Txt6"));
    txt6_->setGeometry(twipsRect(1080, 360, 1200, 420));
    txt6_->setAlignment(Qt::AlignCenter);
    Accessible::describe(
        txt6_, QStringLiteral("نمره افسردگی"),
        QStringLiteral(
            "نمره کل آزمودنی؛ نتیجه آزمون از روی آن نوشته می‌شود"));
    // The band texts are long: their lines share the words, none left alone on a line.
    bandLabel_ = plainLabel<EvenlyWrappedLabel>(
        this, QStringLiteral("SkinLabel1(2)"), QStringLiteral("0"), twipsRect(120, 960, 4320, 900));
    label1_ = plainLabel<EvenlyWrappedLabel>(this, QStringLiteral("Label1"), {},
                                             twipsRect(120, 2040, 4320, 900));
    for (QLabel* label : {bandLabel_, label1_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    connect(txt6_, &QLineEdit::textEdited, this, &FrmkLID::Txt6_Change);
}

void FrmkLID::buildButtons()
{
    const auto button = [this](const char* name, const QString& caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(twipsRect(left, 5760, 1560, 480));
        return b;
    };
    connect(button("Command1", QStringLiteral("جستجو"), 7320), &QPushButton::clicked, this,
            &FrmkLID::Command1_Click);
    connect(button("Command6", QStringLiteral("پرينت"), 3900), &QPushButton::clicked, this,
            &FrmkLID::Command6_Click);
    connect(button("Command4", QStringLiteral(" خروج"), 480), &QPushButton::clicked, this,
            &FrmkLID::Command4_Click);
    // The searched subject's history, between Print and Search.
    QPushButton* history = button("CmdHistory", QStringLiteral("سابقه"), 5610);
    Accessible::describeChildren(
        this,
        {{"Command1", QStringLiteral("جستجوی آزمودنی"),
          QStringLiteral(
              "کد آزمودنی را می‌پرسد و پاسخ‌ها، نمره و نتیجه او را نشان می‌دهد")},
         {"Command6", QString(),
          QStringLiteral(
              "گزارش نتیجه آزمودنی جستجوشده را چاپ می‌کند")},
         {"Command4", QStringLiteral("خروج"),
          QStringLiteral("صفحه کلید گذاری را می‌بندد")},
         {"CmdHistory", QStringLiteral("سابقه آزمودنی جستجوشده"),
          QStringLiteral(
              "همه اجراهای آزمون و تغییرات این آزمودنی را نشان می‌دهد")}});
    // The history of the subject shown, from its search on: a print leaves it shown.
    history_ = history;
    history->setEnabled(false);
    connect(history, &QPushButton::clicked, this, [this] {
        emit WindowRequests::instance().subjectHistoryWanted(shownSubject_, scale_->id, this);
    });
}

void FrmkLID::Form_Load()
{
    ApplyTheme(this, ClinicSettings::instance().theme(), ThemeTable::Standard);
}

void FrmkLID::Command1_Click()
{
    SearchSubject();
}

void FrmkLID::Command4_Click()
{
    close();
}

// With more than one scale switched on, the scale to score comes first; false when the operator
// cancelled its choice.
bool FrmkLID::chooseScaleForSearch()
{
    const Questionnaire* chosen = chooseScale(this);
    if (!chosen)
        return false;
    if (chosen != scale_)
        useScale(*chosen);
    return true;
}

// The screen scores by another scale from now on: its answer boxes, and its title beside the
// score. What is shown of the previous scale's subject is cleared.
void FrmkLID::useScale(const Questionnaire& scale)
{
    scale_ = &scale;
    scoring_.emplace(scale);
    buildAnswerBoxes();
    const bool builtIn = scale.id == Questionnaires::GeriatricDepressionId;
    scoreHeading_->setText(builtIn ? QStringLiteral("ميزان افسردگي") : scale.title);
    scoreHeading_->setWordWrap(!builtIn);
    showSubject({});
    showStoredResult({});
    setSearched({});
}

void FrmkLID::SearchSubject()
{
    if (!chooseScaleForSearch())
        return;
    const QString code = inputBox(this, QStringLiteral(" کد آزمودني را وارد کنيد"),
                                  QStringLiteral(" Enter Number "), QStringLiteral("کد آزمودنی"));
    if (code.isEmpty()) {
        TimedMessage(this, NoticeText::CodeMissing);
        return;
    }
    ScoringOutcome found = scoring_->find(code);
    if (found.failure.kind == Failure::Kind::NotFound) {
        showAnswers({});
        TimedMessage(this, NoticeText::NoSuchSubject);
        return;
    }
    // A subject that could not be read is not "not found": one box says what failed.
    if (found.failure) {
        FailureText::showDetail(QStringLiteral("اطلاعات آزمودنی خوانده نشد و نمره او محاسبه نشد."),
                                found.failure);
        return;
    }
    showAnswers(found.sheet.answers);
    warnAboutUnansweredItems(found);
    // The subject as stored, whatever the script of the digits typed: the rows, the trail and
    // the history are the found subject's.
    showSubject(found.sheet);
    showStoredResult(found.sheet);
    setSearched(found.sheet.code);
    storeScore(found);
    if (!found.failure)
        showAlerts(found);
}

// The alerts the answers raise, in the clinic's words, in one box the clinician closes; then the
// trail records that they were shown.
void FrmkLID::showAlerts(const ScoringOutcome& found)
{
    const QList<QuestionnaireAlert> raised = scoring_->alertsOf(found);
    if (raised.isEmpty())
        return;
    QStringList lines;
    for (const QuestionnaireAlert& alert : raised)
        lines
            << QStringLiteral("پرسش %1: %2").arg(scale_->itemNumber(alert.linkId)).arg(alert.text);
    Notice::tell(
        this, QMessageBox::Warning, QStringLiteral("هشدار برای درمانگر"),
        QStringLiteral(
            "پاسخ‌های این آزمودنی به این پرسش‌ها توجه شما را می‌خواهد:") +
            QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
    if (const Failure failure = scoring_->recordAlertsShown(found, raised))
        FailureText::showDetail(QStringLiteral("نمایش هشدارها در ردپای تغییرات ثبت نشد."), failure);
}

void FrmkLID::warnAboutUnansweredItems(const ScoringOutcome& found)
{
    QString unansweredList;
    for (const int item : found.unanswered)
        unansweredList += QLatin1Char(' ') + QString::number(item) + QStringLiteral("  ");
    if (unansweredList.isEmpty())
        return;
    Notice::warn(this, QStringLiteral("شما به سوالات زير پاسخ نداده ايد") +
                           QStringLiteral("\r\n\r\n") + unansweredList);
}

// The score of the keyed answers and its band, stored with the trail row or not at all: a
// failure leaves the row as it was, shown so, and the subject unsearched.
void FrmkLID::storeScore(ScoringOutcome& found)
{
    scoring_->store(found);
    if (found.failure) {
        setSearched({});
        showStoredResult(found.sheet);
        FailureText::showDetail(QStringLiteral("نمره آزمودنی ذخیره نشد."), found.failure);
        return;
    }
    txt6_->setText(QString::number(found.score));
    showBand(found.band);
}

// The band rule for a typed score: its band is shown and stored with it. A text that is not a
// whole number 0 to 15 has no band, and none is shown or stored for it.
void FrmkLID::Txt6_Change()
{
    const QString typed = txt6_->text();
    showBand(scoring_->bandOf(typed));
    if (resultCode_.isEmpty())
        return;
    if (const Failure failure = scoring_->storeTyped(resultCode_, typed))
        FailureText::showDetail(QStringLiteral("نمره آزمودنی ذخیره نشد."), failure);
}

void FrmkLID::showAnswers(const QStringList& answers)
{
    for (qsizetype i = 0; i < txt3_.size(); ++i)
        txt3_[i]->setText(answers.value(i));
}

void FrmkLID::showSubject(const ResultStore::Sheet& sheet)
{
    for (qsizetype i = 0; i < subjectBoxes_.size(); ++i)
        subjectBoxes_[i]->setText(sheet.details.value(subjectFields().at(i).column));
}

// A stored result row is only shown: its score, the band of that score beside it, and its
// stored comment below.
void FrmkLID::showStoredResult(const ResultStore::Sheet& sheet)
{
    resultCode_ = sheet.resultCode;
    txt6_->setText(sheet.score);
    bandLabel_->setText(scoring_->bandOf(sheet.score));
    label1_->setText(sheet.comment);
}

void FrmkLID::showBand(const QString& bandText)
{
    bandLabel_->setText(bandText);
    label1_->setText(bandText);
}

// The search marker shows the subject found; the history stays the last found subject's.
void FrmkLID::setSearched(const QString& code)
{
    searched_ = code;
    text5_->setText(code);
    if (!code.isEmpty())
        shownSubject_ = code;
    history_->setEnabled(!shownSubject_.isEmpty());
}

void FrmkLID::Command6_Click()
{
    if (searched_.isEmpty()) {
        TimedMessage(
            this,
            QStringLiteral(
                "ابتدا روي جستجو کليک کرده سپس کد آزمودني را وارد کنيد بعد روي پرينت کليک کنيد "),
            2000);
        return;
    }
    // The clinic as it stands now (on a server another workstation may have changed it); a read
    // that failed has been told, and nothing is printed.
    ClinicSettings& clinic = ClinicSettings::instance();
    if (const Failure failure = clinic.reloadClinic()) {
        FailureText::showRead(failure);
        return;
    }
    PrintResultReport(this, *scale_, ResultRows::ofSubject(searched_), clinic.clinicName(),
                      clinic.clinicAddress());
    setSearched({});
}
