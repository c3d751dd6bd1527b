#include "testscreen/FrmTest.h"

#include "actions/TestSession.h"
#include "appearance/ApplyTheme.h"
#include "appearance/TextSize.h"
#include "appearance/ThemeBox.h"
#include "data/ClinicSettings.h"
#include "data/Columns.h"
#include "questionnaire/Questionnaires.h"
#include "speech/ItemReader.h"
#include "testscreen/CorrectionReason.h"
#include "testscreen/ReadingLayout.h"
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
    useScale(scale);
    session_ = std::move(session);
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
    readingLayout_->setItems(itemTexts());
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
    skinLabel4_->setText(
        QStringLiteral("ميزان موافقت خود را با هر يک از جملات زير با توجه به طيف بيان کنيد"));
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
    frame2_->setGeometry(twipsRect(3600, 4920, 2775, 1095));
    option1_ = new QRadioButton(QStringLiteral("بلي"), frame2_);
    option1_->setObjectName(QStringLiteral("Option1"));
    option1_->setGeometry(twipsRect(1560, 420, 975, 420));
    option2_ = new QRadioButton(QStringLiteral("خير"), frame2_);
    option2_->setObjectName(QStringLiteral("Option2"));
    option2_->setGeometry(twipsRect(240, 420, 975, 420));
    connect(option1_, &QRadioButton::clicked, this, &FrmTest::Option1_Click);
    connect(option2_, &QRadioButton::clicked, this, &FrmTest::Option2_Click);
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
    frame2_->setAccessibleDescription(QStringLiteral(
        "شماره پرسش نشان‌داده‌شده و دو پاسخ بله و خیر"));
    // The question labels the box of its two answers; the box is named by the number it shows.
    skinLbl5_->setBuddy(frame2_);
    nameAnswerBox();
    connect(text6_, &QLineEdit::textChanged, this, &FrmTest::nameAnswerBox);
    Accessible::describeChildren(
        this,
        {{"Option1", QString(), QStringLiteral("پاسخ بله به این پرسش")},
         {"Option2", QString(), QStringLiteral("پاسخ خیر به این پرسش")},
         {"Text6", QStringLiteral("شماره پرسش"),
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

void FrmTest::nameAnswerBox()
{
    frame2_->setAccessibleName(QStringLiteral("پاسخ به پرسش %1").arg(frame2_->title()));
}

// Tab goes from the answers on to Next and Previous, then to what ends or repeats the test, and
// last to the subject's details; Start, shown alone, comes first.
void FrmTest::orderTabs()
{
    QList<QWidget*> order{command1_,     option1_, option2_,  cmdNext_,  cmdBack_,
                          cmdReadAloud_, text6_,   command5_, cmdRetest_};
    for (const QString& name : subjectBoxNames())
        order << frame1_->findChild<QLineEdit*>(name);
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));
}

// The answer to the item shown takes the keys: the chosen one, else Yes.
void FrmTest::focusAnswer()
{
    (option2_->isChecked() ? option2_ : option1_)->setFocus(Qt::OtherFocusReason);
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

void FrmTest::Option1_Click()
{
    session_->setAnswer(Questionnaire::Yes);
    text12_->setText(session_->answer());
}

void FrmTest::Option2_Click()
{
    session_->setAnswer(Questionnaire::No);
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

void FrmTest::ShowStoredAnswer()
{
    const QString answer = session_->answer();
    if (answer.isEmpty()) {
        clearAnswerButtons();
    } else if (numericValue(answer) == 1) {
        option1_->setChecked(true);
        option2_->setChecked(false);
    } else if (numericValue(answer) == 0) {
        option1_->setChecked(false);
        option2_->setChecked(true);
    }
}

void FrmTest::clearAnswerButtons()
{
    for (QRadioButton* option : {option1_, option2_}) {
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
    itemReader_->toggle(skinLbl5_->text());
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
