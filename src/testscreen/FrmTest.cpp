#include "testscreen/FrmTest.h"

#include "actions/TestSession.h"
#include "appearance/ApplyTheme.h"
#include "appearance/TextSize.h"
#include "appearance/ThemeBox.h"
#include "data/ClinicSettings.h"
#include "data/Columns.h"
#include "questionnaire/Questionnaires.h"
#include "questionnaire/ScaleDefinition.h"
#include "speech/ItemReader.h"
#include "testscreen/CorrectionReason.h"
#include "testscreen/ReadingLayout.h"
#include "text/LatinRuns.h"
#include "text/NumericText.h"
#include "ui/Accessible.h"
#include "ui/ApplicationEnd.h"
#include "ui/BoxCaption.h"
#include "ui/DigitKeys.h"
#include "ui/FailureText.h"
#include "ui/Fonts.h"
#include "ui/HiddenBox.h"
#include "ui/Notice.h"
#include "ui/SubjectFields.h"
#include "ui/TimedMessage.h"
#include "ui/Twips.h"
#include "ui/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>

namespace {

// What the user is told when a save of the screen failed.
const QString AnswersUnsaved = QStringLiteral("پاسخ‌ها ذخیره نشد");
const QString SubjectUnsaved =
    QStringLiteral("پاسخ‌ها و مشخصات آزمودنی ذخیره نشد");

// The names of the subject panel's boxes, in the order of subjectFields().
const QStringList& subjectBoxNames()
{
    static const QStringList names{
        QStringLiteral("Text1"),  QStringLiteral("Text3"), QStringLiteral("Text4"),
        QStringLiteral("Text10"), QStringLiteral("Text5"), QStringLiteral("Text11"),
        QStringLiteral("Text7"),  QStringLiteral("Text8"), QStringLiteral("Text9")};
    return names;
}

// The instruction shown before the first item of a scale that gives none of its own.
const QString DesignedInstruction =
    QStringLiteral("ميزان موافقت خود را با هر يک از جملات زير با توجه به طيف بيان کنيد");

// The answer box of a yes/no scale, as designed, and its two answers.
constexpr QRect YesNoBox = twipsRect(3600, 4920, 2775, 1095);
constexpr QRect YesPlace = twipsRect(1560, 420, 975, 420);
constexpr QRect NoPlace = twipsRect(240, 420, 975, 420);

// The answer box of a scale with other options: the width of the question, its options in up to
// four columns from the right, in one row or two.
constexpr int WideBoxLeft = 300;
constexpr int WideBoxWidth = 9375;
constexpr int WideBoxInset = 120;
constexpr int OptionColumns = 4;
// The hidden answer buffer holds a yes/no answer's one character, else any option's code (the
// box's own limit).
constexpr int AnyCodeLength = 32767;

// A question or an option reads in its own direction inside the Persian screen: an item in a
// left-to-right language reads left to right.
void showInItsDirection(QWidget* widget, const QString& text)
{
    if (readsLeftToRight(text))
        widget->setLayoutDirection(Qt::LeftToRight);
    else
        widget->unsetLayoutDirection();
}

} // namespace

FrmTest::FrmTest(QWidget* parent)
    : QWidget(parent, Qt::Window), scale_(&Questionnaires::standard()),
      session_(std::make_unique<TestSession>(*scale_))
{
    setObjectName(QStringLiteral("FrmTest"));
    setWindowTitle(QStringLiteral("صفحه اجراي تست"));
    setFixedSize(twips(9975), twips(7920));
    buildIntroduction();
    buildSubjectPanel();
    buildAnswerPanel();
    buildNavigation();
    orderTabs();
    readingLayout_ = std::make_unique<ReadingLayout>(this, itemTexts());
    buildHiddenBoxes();
    Form_Load();
}

FrmTest::~FrmTest() = default;

void FrmTest::buildHiddenBoxes()
{
    text2_ = themeBox(this, QStringLiteral("Text2"));
    // The number of the subject's Answer row, shown (hidden) as it always was.
    text15_ = hiddenBox(this, QStringLiteral("Text15"));
}

Failure FrmTest::open(const QString& typedCode, const Questionnaire& scale)
{
    auto session = std::make_unique<TestSession>(scale);
    const Failure failure = session->open(typedCode);
    if (failure)
        return failure;
    session_ = std::move(session);
    useScale(scale);
    showSubject();
    showRetestWhenComplete();
    return Failure::none();
}

void FrmTest::useScale(const Questionnaire& scale)
{
    if (&scale == scale_)
        return;
    scale_ = &scale;
    skinLabel3_->setText(scale_->title);
    skinLabel4_->setText(scale_->instruction.isEmpty() ? DesignedInstruction : scale_->instruction);
    text12_->setMaxLength(offersYesNo() ? 1 : AnyCodeLength);
    readingLayout_->setItems(itemTexts());
    QHash<QString, QStringList> labels;
    for (int item = 1; item <= scale_->itemCount(); ++item) {
        const QList<QuestionnaireOption> offered = scale_->optionsOf(item);
        for (qsizetype index = 0; index < offered.size(); ++index)
            labels[options_.at(index)->objectName()] << offered.at(index).label;
    }
    readingLayout_->setOptionLabels(labels);
    placeAnswerOptions();
    describeOptions();
}

// Whether every item offers yes and no, as the GDS-15's: the designed answer box.
bool FrmTest::offersYesNo() const
{
    for (int item = 1; item <= scale_->itemCount(); ++item) {
        if (scale_->optionsOf(item) != Questionnaire::yesNo())
            return false;
    }
    return true;
}

// The width an option button needs for the longest label of the scale, at the designed size.
int FrmTest::widestOptionLabel() const
{
    QRadioButton* measured = options_.last();
    const QString shown = measured->text();
    int widest = 0;
    for (int item = 1; item <= scale_->itemCount(); ++item) {
        for (const QuestionnaireOption& option : scale_->optionsOf(item)) {
            measured->setText(option.label);
            widest = std::max(widest, measured->sizeHint().width());
        }
    }
    measured->setText(shown);
    return widest;
}

// The places of the answer box and its options for the scale; they never depend on the item
// shown, so nothing moves while the subject answers.
void FrmTest::placeAnswerOptions()
{
    QHash<QString, QRect> places;
    const auto place = [&places](const QWidget* widget, const QRect& rect) {
        places.insert(widget->objectName(), rect);
    };
    if (offersYesNo()) {
        place(frame2_, YesNoBox);
        place(options_.at(0), YesPlace);
        place(options_.at(1), NoPlace);
        readingLayout_->placeAnswers(places);
        return;
    }
    qsizetype most = 0;
    for (int item = 1; item <= scale_->itemCount(); ++item)
        most = std::max(most, scale_->optionsOf(item).size());
    // Up to four columns, fewer (in two rows) when the longest label needs it.
    const int count = static_cast<int>(most);
    const int widest = widestOptionLabel();
    int columns = std::clamp(count, 1, OptionColumns);
    while (columns > 1 && (count + columns - 2) / (columns - 1) <= 2 &&
           twips((WideBoxWidth - 2 * WideBoxInset) / columns - 60) < widest)
        --columns;
    const bool twoRows = count > columns;
    const int columnWidth = (WideBoxWidth - 2 * WideBoxInset) / columns;
    const int rowHeight = twoRows ? 390 : 420;
    const int firstTop = twoRows ? 300 : 420;
    place(frame2_, twipsRect(WideBoxLeft, 4920, WideBoxWidth, 1095));
    for (int index = 0; index < options_.size(); ++index) {
        const int column = index % columns;
        const int right = WideBoxWidth - WideBoxInset - column * columnWidth;
        place(options_.at(index),
              twipsRect(right - columnWidth + 60, firstTop + (index / columns) * rowHeight,
                        columnWidth - 60, rowHeight));
    }
    readingLayout_->placeAnswers(places);
}

QStringList FrmTest::itemTexts() const
{
    QStringList texts;
    for (int item = 1; item <= scale_->itemCount(); ++item)
        texts << scale_->itemText(item);
    return texts;
}

// The subject panel and the hidden boxes beside it show the session's subject; what the user
// types into the panel goes to the session.
void FrmTest::showSubject()
{
    for (qsizetype i = 0; i < subjectFields().size(); ++i) {
        frame1_->findChild<QLineEdit*>(subjectBoxNames().at(i))
            ->setText(session_->detail(subjectFields().at(i).column));
    }
    text13_->setText(session_->detail(SubjectColumn::FirstName));
    text15_->setText(session_->answerRow());
}

void FrmTest::buildIntroduction()
{
    const auto label = [this](const char* name, const QRect& place) {
        auto* caption = new QLabel(this);
        caption->setObjectName(QString::fromLatin1(name));
        caption->setGeometry(place);
        caption->setTextFormat(Qt::PlainText);
        caption->setAlignment(Qt::AlignCenter);
        caption->setWordWrap(true);
        return caption;
    };
    skinLabel3_ = label("SkinLabel3", twipsRect(1200, 600, 7635, 1515));
    skinLabel3_->setText(scale_->title);
    skinLabel3_->setFont(Fonts::titr(36));
    skinLabel4_ = label("SkinLabel4", twipsRect(600, 3000, 9075, 4095));
    skinLabel4_->setText(DesignedInstruction);
    skinLbl5_ = label("SkinLbl5", twipsRect(480, 3360, 8535, 1455));
    skinLbl5_->setText(QStringLiteral(" "));
    skinLbl5_->setFont(Fonts::mitra(15.75));
    // The later introduction shows the blank question at its place over the instruction: the
    // instruction is drawn above it, so the question's fill never hides it.
    skinLbl5_->stackUnder(skinLabel4_);
    skinLbl5_->hide();
}

void FrmTest::buildSubjectPanel()
{
    frame1_ = new QFrame(this);
    frame1_->setObjectName(QStringLiteral("Frame1"));
    frame1_->setGeometry(twipsRect(240, 120, 9495, 3135));
    frame1_->setFrameShape(QFrame::StyledPanel);
    constexpr int labelWidth = 1515;
    constexpr int boxWidth = 1500;
    constexpr int pairWidth = 3120;
    for (qsizetype i = 0; i < subjectFields().size(); ++i) {
        const SubjectField& field = subjectFields().at(i);
        const int column = static_cast<int>(i % 3);
        const int top = 300 + static_cast<int>(i / 3) * 900;
        const int labelLeft = 9375 - column * pairWidth - labelWidth;
        auto* box = new QLineEdit(frame1_);
        box->setObjectName(subjectBoxNames().at(i));
        box->setGeometry(twipsRect(labelLeft - 60 - boxWidth, top, boxWidth, 420));
        box->setAlignment(Qt::AlignCenter);
        Accessible::describe(box, field.spokenName, field.description);
        boxCaption(field.caption, box, twipsRect(labelLeft, top, labelWidth, 420));
        connect(box, &QLineEdit::textChanged, this,
                [this, column = field.column](const QString& text) {
                    session_->setDetail(column, text);
                });
    }
    // The code ties the subject's rows in three tables: it is shown, not edited here.
    text1_ = frame1_->findChild<QLineEdit*>(QStringLiteral("Text1"));
    text1_->setReadOnly(true);
    text5_ = frame1_->findChild<QLineEdit*>(QStringLiteral("Text5"));
    takeDigitsOnly(text5_, 3);
    text5_->installEventFilter(this);
    text13_ = hiddenBox(frame1_, QStringLiteral("Text13"));
    frame1_->hide();
}

void FrmTest::buildAnswerPanel()
{
    frame2_ = new QGroupBox(QStringLiteral("1"), this);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    frame2_->setGeometry(YesNoBox);
    for (int number = 1; number <= ScaleDefinition::MaximumOptions; ++number) {
        auto* option = new QRadioButton(frame2_);
        option->setObjectName(QStringLiteral("Option%1").arg(number));
        connect(option, &QRadioButton::clicked, this, [this, number] { Option_Click(number); });
        options_ << option;
    }
    options_.at(0)->setText(QStringLiteral("بلي"));
    options_.at(0)->setGeometry(YesPlace);
    options_.at(1)->setText(QStringLiteral("خير"));
    options_.at(1)->setGeometry(NoPlace);
    for (QRadioButton* unused : options_.mid(2))
        unused->hide();
    text12_ = hiddenBox(frame2_, QStringLiteral("Text12"));
    text12_->setMaxLength(1);
    frame2_->hide();
}

QAbstractButton* FrmTest::button(const QString& name, const QString& caption, const QRect& place)
{
    auto* pushButton = new QPushButton(caption, this);
    pushButton->setObjectName(name);
    pushButton->setGeometry(place);
    return pushButton;
}

void FrmTest::buildNavigation()
{
    text6_ = new QLineEdit(QStringLiteral("1"), this);
    text6_->setObjectName(QStringLiteral("Text6"));
    text6_->setGeometry(twipsRect(4560, 6180, 855, 420));
    text6_->setAlignment(Qt::AlignCenter);
    foldDigitsInto(text6_);
    text6_->installEventFilter(this);
    text6_->hide();
    connect(text6_, &QLineEdit::textChanged, this, &FrmTest::Text6_Change);

    const QRect startPlace = twipsRect(4200, 7200, 1575, 495);
    command1_ = button(QStringLiteral("Command1"), QStringLiteral("شروع"), startPlace);
    Accessible::describe(
        command1_, QStringLiteral("شروع آزمون"),
        QStringLiteral("نخستین پرسش آزمون را نشان می‌دهد"));
    command5_ = button(QStringLiteral("Command5"), QStringLiteral("ذخيره و خروج"), startPlace);
    cmdBack_ =
        button(QStringLiteral("CmdBack"), QStringLiteral("قبلي"), twipsRect(6240, 6150, 1335, 495));
    cmdNext_ =
        button(QStringLiteral("CmdNext"), QStringLiteral("بعدي"), twipsRect(2400, 6150, 1335, 495));
    // Retest: beside Save and exit, under Previous, where nothing else is drawn.
    cmdRetest_ = button(QStringLiteral("CmdRetest"), QStringLiteral("آزمون مجدد"),
                        twipsRect(6240, 7200, 1575, 495));
    Accessible::describe(
        cmdRetest_, QStringLiteral("آزمون مجدد: شروع اجرای تازه آزمون"),
        QStringLiteral(
            "اجرای تازه‌ای از آزمون را برای همین آزمودنی آغاز می‌کند"));
    describeAnswering();
    cmdRetest_->hide();
    buildReadAloud();
    command5_->hide();
    cmdBack_->hide();
    cmdNext_->hide();
    connect(command1_, &QAbstractButton::clicked, this, &FrmTest::Command1_Click);
    connect(command5_, &QAbstractButton::clicked, this, &FrmTest::Command5_Click);
    connect(cmdBack_, &QAbstractButton::clicked, this, &FrmTest::CmdBack_Click);
    connect(cmdNext_, &QAbstractButton::clicked, this, &FrmTest::CmdNext_Click);
    connect(cmdRetest_, &QAbstractButton::clicked, this, &FrmTest::CmdRetest_Click);
}

void FrmTest::describeAnswering()
{
    describeOptions();
    // The question labels the box of its two answers; the box is named by the number it shows.
    skinLbl5_->setBuddy(frame2_);
    nameAnswerBox();
    connect(text6_, &QLineEdit::textChanged, this, &FrmTest::nameAnswerBox);
    Accessible::describeChildren(
        this,
        {{"Text6", QStringLiteral("شماره پرسش"),
          QStringLiteral(
              "شماره پرسشی که نشان داده می‌شود؛ با نوشتن شماره به آن پرسش می‌روید")},
         {"Command5", QString(),
          QStringLiteral(
              "پاسخ‌ها را ذخیره می‌کند و صفحه آزمون را می‌بندد")},
         {"CmdBack", QString(), QStringLiteral("به پرسش پیشین برمی‌گردد")},
         {"CmdNext", QString(),
          QStringLiteral(
              "پاسخ را ثبت می‌کند و پرسش بعدی را نشان می‌دهد")}});
}

// The answer box and its options as a screen reader tells them: yes and no, or the options the
// item offers (each button is named by its label).
void FrmTest::describeOptions()
{
    if (offersYesNo()) {
        frame2_->setAccessibleDescription(QStringLiteral(
            "شماره پرسش نشان‌داده‌شده و دو پاسخ بله و خیر"));
        options_.at(0)->setAccessibleDescription(QStringLiteral("پاسخ بله به این پرسش"));
        options_.at(1)->setAccessibleDescription(QStringLiteral("پاسخ خیر به این پرسش"));
        return;
    }
    frame2_->setAccessibleDescription(QStringLiteral(
        "شماره پرسش نشان‌داده‌شده و گزینه‌های پاسخ آن"));
    for (QRadioButton* option : std::as_const(options_))
        option->setAccessibleDescription(
            QStringLiteral("یکی از گزینه‌های پاسخ این پرسش"));
}

void FrmTest::nameAnswerBox()
{
    frame2_->setAccessibleName(QStringLiteral("پاسخ به پرسش %1").arg(frame2_->title()));
}

// Tab goes from the answers on to Next and Previous, then to what ends or repeats the test, and
// last to the subject's details; Start, shown alone, comes first.
void FrmTest::orderTabs()
{
    QList<QWidget*> order{command1_};
    for (QRadioButton* option : std::as_const(options_))
        order << option;
    order << QList<QWidget*>{cmdNext_, cmdBack_, cmdReadAloud_, text6_, command5_, cmdRetest_};
    for (const QString& name : subjectBoxNames())
        order << frame1_->findChild<QLineEdit*>(name);
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}

// The answer to the item shown takes the keys: the chosen one, else the first (Yes).
void FrmTest::focusAnswer()
{
    const auto chosen =
        std::find_if(options_.cbegin(), options_.cend(),
                     [](const QRadioButton* option) { return option->isChecked(); });
    (chosen != options_.cend() ? *chosen : options_.first())->setFocus(Qt::OtherFocusReason);
}

// Reading the question aloud: left of Save and exit, as Retest is right of it.
void FrmTest::buildReadAloud()
{
    cmdReadAloud_ = button(QStringLiteral("CmdReadAloud"), QStringLiteral("خواندن پرسش"),
                           twipsRect(2160, 7200, 1575, 495));
    Accessible::describe(
        cmdReadAloud_, QString(),
        QStringLiteral(
            "پرسش نشان داده شده را به فارسی بلند می‌خواند؛ "
            "کلیک دوباره خواندن را قطع می‌کند"));
    cmdReadAloud_->hide();
    itemReader_ = new ItemReader(this);
    connect(cmdReadAloud_, &QAbstractButton::clicked, this, &FrmTest::CmdReadAloud_Click);
    connect(itemReader_, &ItemReader::readingChanged, this, &FrmTest::showReading);
    connect(itemReader_, &ItemReader::unavailable, this, &FrmTest::readingUnavailable);
    // Another item, or none, is shown: what was being read is no longer on screen.
    connect(text6_, &QLineEdit::textChanged, itemReader_, &ItemReader::stop);
}

void FrmTest::Form_Load()
{
    ApplyTheme(this, ClinicSettings::instance().theme());
    skinLabel4_->show();
    skinLabel4_->setGeometry(twipsRect(600, 3000, 9075, 4095));
    skinLabel3_->show();
    skinLabel3_->setGeometry(twipsRect(1200, 600, 7635, 1515));
    cmdNext_->hide();
    cmdBack_->hide();
}

void FrmTest::resetToStart()
{
    skinLabel4_->show();
    command1_->show();
    cmdBack_->hide();
    skinLabel3_->hide();
    cmdNext_->hide();
    frame1_->show();
    skinLbl5_->show();
    text6_->setText(QStringLiteral("0"));
    cmdReadAloud_->hide();
}

void FrmTest::Command1_Click()
{
    skinLbl5_->show();
    skinLbl5_->setGeometry(twipsRect(480, 3360, 8535, 1455));
    skinLabel3_->hide();
    skinLabel4_->hide();
    frame1_->show();
    frame2_->show();
    text6_->show();
    skinLbl5_->show();
    cmdNext_->show();
    text6_->setText(QStringLiteral("0"));
    cmdBack_->show();
    command1_->hide();
    command5_->show();
    text6_->setText(QStringLiteral("1"));
    cmdReadAloud_->show();
    readingLayout_->apply(readingLayout_->percent());
    focusAnswer();
}

// Option k answers the item shown with the item's option k (Option1 yes, Option2 no for a
// yes/no scale).
void FrmTest::Option_Click(int option)
{
    const QList<QuestionnaireOption> offered = scale_->optionsOf(session_->item());
    if (option < 1 || option > offered.size())
        return;
    session_->setAnswer(offered.at(option - 1).code);
    text12_->setText(session_->answer());
}

void FrmTest::CmdNext_Click()
{
    stepItem(+1);
}

void FrmTest::CmdBack_Click()
{
    stepItem(-1);
}

// Next and Previous: save the answers, then move; a failed save keeps the item on screen.
// During a retest the session keeps the answers until Save and exit.
void FrmTest::stepItem(int step)
{
    if (const Failure failure =
            saveWithCorrectionReason(this, *session_, [this] { return session_->saveAnswers(); });
        failure) {
        FailureText::show(AnswersUnsaved, failure);
        return;
    }
    text6_->setText(QString::number(static_cast<int>(itemValue()) + step));
}

double FrmTest::itemValue() const
{
    return numericValue(text6_->text());
}

// Every change of the item number, typed or set here (a change made here re-enters at once and
// the outer run goes on with the new text).
void FrmTest::Text6_Change()
{
    if (!itemTextIsSound())
        return;
    if (text6_->text().isEmpty()) {
        skinLbl5_->setText(QString());
        text6_->setText(QStringLiteral("1"));
    }
    if (itemValue() < 0) {
        TimedMessage(this, QStringLiteral("شروع"));
        text6_->setText(QStringLiteral("1"));
        showItemAnswer();
        frame2_->setTitle(text6_->text());
    } else if (itemValue() == 0) {
        return; // the quiet zero: the item shown stays
    }
    if (itemValue() > scale_->itemCount()) {
        TimedMessage(this, QStringLiteral("پايان"));
        text6_->setText(QString::number(scale_->itemCount()));
        frame2_->setTitle(text6_->text());
    }
    if (itemValue() < scale_->itemCount() + 1) {
        showItemAnswer();
        frame2_->setTitle(text6_->text());
        ShowStoredAnswer();
        int item = 0;
        if (isPlainWholeNumber(text6_->text(), &item) && scale_->isItem(item)) {
            skinLbl5_->setText(scale_->itemText(item));
            showInItsDirection(skinLbl5_, skinLbl5_->text());
            shownItem_ = item;
        }
    }
}

// Leading zeros ("05") name no answer column, and pasted text may be no number at all. The box
// is put back to the plain number, or, for text that is no number, to the item on screen; the
// change re-enters. Returns whether the text was sound as it stood.
bool FrmTest::itemTextIsSound()
{
    static const QRegularExpression number(QStringLiteral("^(-?)0*([0-9]+)$"));
    const QString text = text6_->text();
    if (text.isEmpty())
        return true;
    const QRegularExpressionMatch match = number.match(text);
    if (!match.hasMatch()) {
        rejectKey();
        text6_->setText(QString::number(shownItem_));
        return false;
    }
    const QString digits = match.captured(2);
    const QString plain = digits == QLatin1String("0") ? digits : match.captured(1) + digits;
    if (plain == text)
        return true;
    text6_->setText(plain);
    return false;
}

// The item the number names becomes the session's current item, whose answer the buffer shows;
// a number that names no item leaves the current item as it was.
void FrmTest::showItemAnswer()
{
    int item = 0;
    if (!isPlainWholeNumber(text6_->text(), &item) || !scale_->isItem(item))
        return;
    session_->setItem(item);
    text12_->setText(session_->answer());
}

// The options of the session's item, the stored answer chosen among them: the option with its
// code, else the first whose code reads as the same number (" 1" is yes). An answer that is none
// of them leaves the buttons as they were.
void FrmTest::ShowStoredAnswer()
{
    showOptionsOf(session_->item());
    const QString answer = session_->answer();
    if (answer.isEmpty()) {
        clearAnswerButtons();
        return;
    }
    const QList<QuestionnaireOption> offered = scale_->optionsOf(session_->item());
    auto chosen = std::find_if(offered.cbegin(), offered.cend(),
                               [&answer](const auto& option) { return option.code == answer; });
    if (chosen == offered.cend())
        chosen = std::find_if(offered.cbegin(), offered.cend(), [&answer](const auto& option) {
            return numericValue(option.code) == numericValue(answer);
        });
    if (chosen != offered.cend())
        options_.at(chosen - offered.cbegin())->setChecked(true);
}

// The item's options on their buttons, in the scale's order; the buttons beyond them hidden.
void FrmTest::showOptionsOf(int item)
{
    const QList<QuestionnaireOption> offered = scale_->optionsOf(item);
    for (qsizetype index = 0; index < options_.size(); ++index) {
        QRadioButton* option = options_.at(index);
        if (index < offered.size()) {
            option->setText(offered.at(index).label);
            showInItsDirection(option, option->text());
        }
        option->setVisible(index < offered.size());
    }
}

void FrmTest::clearAnswerButtons()
{
    for (QRadioButton* option : std::as_const(options_)) {
        option->setAutoExclusive(false);
        option->setChecked(false);
        option->setAutoExclusive(true);
    }
}

bool FrmTest::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == text6_ || watched == text5_) {
        if (event->type() == QEvent::KeyPress &&
            !passesDigitsOnly(*static_cast<QKeyEvent*>(event))) {
            rejectKey();
            return true;
        }
        if (event->type() == QEvent::InputMethod &&
            !isAllDigits(static_cast<QInputMethodEvent*>(event)->commitString())) {
            rejectKey();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FrmTest::rejectKey()
{
    QApplication::beep();
    TimedMessage(this, NoticeText::NotANumber);
}

void FrmTest::Command5_Click()
{
    if (const Failure failure = saveSubject(); failure) {
        FailureText::show(SubjectUnsaved, failure);
        return;
    }
    unloading_ = true;
    close();
}

// The answers and the subject's details as one action: both or neither, with the
// administration they make or correct and their lines of the audit trail.
Failure FrmTest::saveSubject()
{
    return saveWithCorrectionReason(this, *session_, [this] { return session_->saveAll(); });
}

void FrmTest::showRetestWhenComplete()
{
    cmdRetest_->setVisible(session_->canRetest());
}

// A new administration: after the operator confirms, the session's answers start empty at the
// first item; nothing is stored until Save and exit.
void FrmTest::CmdRetest_Click()
{
    if (Notice::ask(
            this, QMessageBox::Question, QStringLiteral("آزمون مجدد"),
            QStringLiteral(
                "آزمون تازه‌ای برای این آزمودنی شروع شود؟\n"
                "پاسخ‌های قبلی در سابقه او می‌ماند و پاسخ‌های تازه "
                "با «ذخيره و خروج» ثبت می‌شود."),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No) != QMessageBox::Yes)
        return;
    session_->startRetest();
    cmdRetest_->hide();
    text12_->clear();
    clearAnswerButtons();
    if (command1_->isVisible())
        return; // Start shows the first item
    text6_->setText(QStringLiteral("1"));
    showItemAnswer();
    ShowStoredAnswer();
}

// The window's own close control keeps what was chosen: the answers and the details are saved
// as by Save and exit. When that fails, the user decides whether to leave without them.
void FrmTest::closeEvent(QCloseEvent* event)
{
    if (unloading_ || ApplicationEnd::isEnding() || !isVisible()) {
        event->accept();
        return;
    }
    const Failure failure = saveSubject();
    if (!failure || confirmCloseWithoutSaving(failure))
        event->accept();
    else
        event->ignore();
}

// The clinic's text size, read afresh each time the screen is shown (the main window keeps a
// screen ready between runs); a screen that changed its size for it opens centred again.
void FrmTest::showEvent(QShowEvent* event)
{
    const QSize before = size();
    applyTextSize();
    if (size() != before)
        WindowPlacement::centre(this, parentWidget());
    QWidget::showEvent(event);
}

void FrmTest::applyTextSize()
{
    readingLayout_->apply(TextSize::fromStored(ClinicSettings::instance().textSize()));
}

// Leaving the screen stops the reading.
void FrmTest::hideEvent(QHideEvent* event)
{
    itemReader_->stop();
    QWidget::hideEvent(event);
}

void FrmTest::CmdReadAloud_Click()
{
    const bool itemShown =
        scale_->isItem(shownItem_) && skinLbl5_->text() == scale_->itemText(shownItem_);
    itemReader_->toggle(itemShown ? scale_->spokenItem(shownItem_) : skinLbl5_->text());
}

void FrmTest::showReading(bool reading)
{
    cmdReadAloud_->setText(reading ? QStringLiteral("توقف خواندن") : QStringLiteral("خواندن پرسش"));
}

// Told once: the button then stays off, saying why, and the test goes on without it.
void FrmTest::readingUnavailable(const QString& problem)
{
    cmdReadAloud_->setEnabled(false);
    cmdReadAloud_->setToolTip(problem);
    cmdReadAloud_->setAccessibleDescription(problem);
    Notice::tell(this, QMessageBox::Information, QStringLiteral("خواندن پرسش"), problem);
}

bool FrmTest::confirmCloseWithoutSaving(const Failure& failure)
{
    return Notice::ask(this, QMessageBox::Warning, Notice::ErrorTitle,
                       FailureText::words(SubjectUnsaved, failure) +
                           QStringLiteral("\nصفحه بدون ذخیره بسته شود؟"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}
