/*
 * Builds the enrolment form and fills in the date and time when it opens. On Save it gathers the
 * entries into an EnrolmentStore::NewSubject and passes it to Enrolment::save(). A missing entry
 * is told through checks_, whose messages must follow the order of Enrolment::checkOrder(); a
 * failure is told through tellFailure(). A success copies the name and code into hidden boxes and
 * emits subjectEnrolled() and then panelsHideRequested(). The three lists mirror their choices
 * into the hidden Text15, Text16 and Text17, refreshed on each change and again before each save.
 */
#include "enrolment/EnrolmentPanel.h"

#include "actions/Enrolment.h"
#include "calendar/SolarHijriDate.h"
#include "data/Columns.h"
#include "data/DataFailure.h"
#include "ui/Accessible.h"
#include "ui/BoxCaption.h"
#include "ui/DigitKeys.h"
#include "ui/FailureText.h"
#include "ui/Notice.h"
#include "ui/TimedMessage.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Qt::AlignAbsolute keeps right meaning the right side even when the widget's layout direction is
// right to left.
const Qt::Alignment rightAligned = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;

// Wide enough for the sample text in the box's own font, inside the widest border and padding
// of the themes.
void fitWidth(QLineEdit* box, const QString& sample)
{
    box->setMinimumWidth(box->fontMetrics().horizontalAdvance(sample) + twips(240));
}

// The time of day in the system's own long time format, without a time-zone name.
QString systemTimeText()
{
    QString format = QLocale::system().timeFormat(QLocale::LongFormat);
    // Removes each time-zone token of the format (a run of t letters, with any blanks before it
    // and parentheses around it), e.g. "h:mm:ss AP t" becomes "h:mm:ss AP"; trimmed() then drops
    // blanks left at either end.
    format.remove(QRegularExpression(QStringLiteral("\\s*\\(?\\bt+\\b\\)?")));
    return QLocale::system().toString(QTime::currentTime(), format.trimmed());
}

} // namespace

EnrolmentPanel::EnrolmentPanel(QWidget* mainWindow) : QFrame(mainWindow), mainWindow_(mainWindow)
{
    setObjectName(QStringLiteral("Frame10"));
    setFrameShape(QFrame::StyledPanel);
    buildControls();
    buildLayout();
    setTabOrder();
    // In the order of Enrolment::checkOrder().
    checks_ = {
        {QStringLiteral("کد آزمودني را وارد کنيد"), text11_},
        {QStringLiteral("نام آزمودني را وارد کنيد"), text6_},
        {QStringLiteral("نام خانوادگي آزمودني را وارد کنيد"), text4_},
        {QStringLiteral("جنسيت آزمودني را مشخص کنيد"), combo2_},
        {QStringLiteral("سن آزمودني را وارد کنيد"), text5_},
        {QStringLiteral("وضعيت تاهل آزمودني را مشخص کنيد"), combo1_},
        {QStringLiteral("گروه را مشخص کنيد"), combo3_},
        {QStringLiteral("ميزان تحصيلات آزمودني را وارد کنيد"), text7_},
    };
    // The panel starts hidden; open() places and shows it.
    hide();
}

QLineEdit* EnrolmentPanel::textBox(const QString& name, Qt::Alignment alignment)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setAlignment(alignment);
    return box;
}

QLineEdit* EnrolmentPanel::hiddenBox(const QString& name)
{
    // Hidden boxes hold copies of values (the lists' choices, the last enrolled name and code) and
    // are placed in no layout.
    QLineEdit* box = textBox(name, Qt::AlignCenter);
    box->hide();
    return box;
}

QComboBox* EnrolmentPanel::dropDown(const QString& name, const QStringList& items)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(name);
    combo->addItems(items);
    // Index -1 leaves the list with no choice, so currentText() stays empty until the operator
    // picks one; that empty text is what Save's checks receive.
    combo->setCurrentIndex(-1);
    return combo;
}

void EnrolmentPanel::buildControls()
{
    text11_ = textBox(QStringLiteral("Text11"), Qt::AlignCenter);
    text6_ = textBox(QStringLiteral("Text6"), rightAligned);
    text4_ = textBox(QStringLiteral("Text4"), rightAligned);
    text5_ = textBox(QStringLiteral("Text5"), Qt::AlignCenter);
    // Typed keys pass the key filter; pasted or dropped text must be digits as well. An age of
    // 100 or more has three digits.
    takeDigitsOnly(text5_, 3);
    // The panel's eventFilter() sees each key press on the age box before the box does.
    text5_->installEventFilter(this);
    text8_ = textBox(QStringLiteral("Text8"), Qt::AlignCenter);
    text9_ = textBox(QStringLiteral("Text9"), Qt::AlignCenter);
    // The box is read-only and reachable only by click, not by Tab: open() writes the time, and a
    // click still lets the operator select or copy it.
    text9_->setReadOnly(true);
    text9_->setFocusPolicy(Qt::ClickFocus);
    text7_ = textBox(QStringLiteral("Text7"), rightAligned);

    combo1_ = dropDown(QStringLiteral("Combo1"), {SubjectChoice::Single, SubjectChoice::Married});
    combo2_ = dropDown(QStringLiteral("Combo2"), {SubjectChoice::Male, SubjectChoice::Female});
    combo3_ = dropDown(QStringLiteral("Combo3"), subjectGroups());
    // A choice from the list, by mouse or keyboard, is the list's Click.
    connect(combo1_, &QComboBox::currentIndexChanged, this, &EnrolmentPanel::Combo1_Change);
    connect(combo2_, &QComboBox::currentIndexChanged, this, &EnrolmentPanel::Combo2_Change);
    connect(combo3_, &QComboBox::currentIndexChanged, this, &EnrolmentPanel::Combo3_Change);

    command8_ = new QPushButton(QStringLiteral("ذخيره"), this);
    command8_->setObjectName(QStringLiteral("Command8"));
    connect(command8_, &QPushButton::clicked, this, &EnrolmentPanel::Command8_Click);
    command10_ = new QPushButton(QStringLiteral("انصراف"), this);
    command10_->setObjectName(QStringLiteral("Command10"));
    connect(command10_, &QPushButton::clicked, this, &EnrolmentPanel::Command10_Click);

    describeControls();

    text15_ = hiddenBox(QStringLiteral("Text15"));
    text16_ = hiddenBox(QStringLiteral("Text16"));
    text17_ = hiddenBox(QStringLiteral("Text17"));
    text13_ = hiddenBox(QStringLiteral("Text13"));
    text12_ = hiddenBox(QStringLiteral("Text12"));
    text10_ = hiddenBox(QStringLiteral("Text10"));
}

void EnrolmentPanel::describeControls()
{
    Accessible::describeChildren(
        this,
        {{"Text11", QStringLiteral("کد آزمودنی"),
          QStringLiteral(
              "کدی که آزمودنی با آن شناخته می‌شود؛ تکراری پذیرفته نمی‌شود")},
         {"Text6", QStringLiteral("نام"), QStringLiteral("نام کوچک آزمودنی")},
         {"Text4", QStringLiteral("نام خانوادگي"), QStringLiteral("نام خانوادگی آزمودنی")},
         {"Text5", QStringLiteral("سن"), QStringLiteral("سن آزمودنی به سال، تا سه رقم")},
         {"Combo1", QStringLiteral("وضعیت تاهل"),
          QStringLiteral("مجرد یا متأهل بودن آزمودنی را از فهرست برگزینید")},
         {"Text8", QStringLiteral("تاريخ ثبت نام"),
          QStringLiteral(
              "تاریخ امروز به تقویم شمسی، که می‌توان آن را تغییر داد")},
         {"Text9", QStringLiteral("ساعت ثبت نام"),
          QStringLiteral(
              "ساعت ثبت نام که برنامه خود آن را می‌نویسد")},
         {"Combo2", QStringLiteral("جنس"), QStringLiteral("جنس آزمودنی را از فهرست برگزینید")},
         {"Combo3", QStringLiteral("گروه"),
          QStringLiteral("گروهی که آزمودنی در آن است را از فهرست برگزینید")},
         {"Text7", QStringLiteral("تحصيلات"), QStringLiteral("میزان تحصیلات آزمودنی")},
         {"Command8", QString(),
          QStringLiteral("آزمودنی را با این مشخصات ثبت می‌کند")},
         {"Command10", QStringLiteral("انصراف از ثبت نام"),
          QStringLiteral("برگه ثبت نام را بدون ذخیره می‌بندد")}});
}

// Rows run right to left: each entry has its label on its right.
void EnrolmentPanel::buildLayout()
{
    // Each entry gets a plain-text label bound to it as buddy, and a stretch factor of 1, so the
    // entries share the spare width while the labels keep their natural width.
    const auto row = [this](const QList<std::pair<QString, QWidget*>>& entries) {
        auto* line = new QHBoxLayout;
        line->setSpacing(twips(60)); // the four pairs of the second row fit the panel's width
        for (const auto& [caption, entry] : entries) {
            auto* label = new QLabel(caption, this);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(rightAligned);
            label->setBuddy(entry);
            label->setAccessibleName(captionWords(caption));
            line->addWidget(label);
            line->addWidget(entry, 1);
        }
        return line;
    };
    // The age box is fixed at the width of three digits, the most takeDigitsOnly() lets it hold,
    // so the layout never stretches it.
    fitWidth(text5_, QStringLiteral("000"));
    text5_->setMaximumWidth(text5_->minimumWidth());
    fitWidth(text8_, QStringLiteral("0000/00/00"));
    fitWidth(text9_, systemTimeText());
    auto* column = new QVBoxLayout(this);
    column->addLayout(row({{QStringLiteral(" :کد"), text11_},
                           {QStringLiteral(" :نام"), text6_},
                           {QStringLiteral(" :نام خانوادگي"), text4_}}));
    column->addLayout(row({{QStringLiteral(" :سن"), text5_},
                           {QStringLiteral(" :تاهل"), combo1_},
                           {QStringLiteral(" :تاريخ"), text8_},
                           {QStringLiteral(" :ساعت"), text9_}}));
    column->addLayout(row({{QStringLiteral(" :جنس"), combo2_},
                           {QStringLiteral(" :گروه"), combo3_},
                           {QStringLiteral(" :تحصيلات"), text7_}}));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(command8_);
    buttons->addWidget(command10_);
    buttons->addStretch();
    column->addLayout(buttons);
}

void EnrolmentPanel::setTabOrder()
{
    const QList<QWidget*> order{text11_, text6_,  text4_, text5_,    combo1_,   text8_,
                                combo2_, combo3_, text7_, command8_, command10_};
    // Each step links one control to the next for Tab, e.g. i = 1 links text11_ to text6_. The
    // time box is left out because it takes focus only by click.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void EnrolmentPanel::open()
{
    setGeometry(twipsRect(1500, 780, 6675, 2895));
    show();
    // The date and time are written after the clear, which would otherwise empty them again.
    clearEntries();
    text9_->setText(systemTimeText());
    // Today's date in the Solar Hijri calendar, which the operator may still edit.
    text8_->setText(SolarHijriDate(QDateTime::currentDateTime(), 0));
    text11_->setFocus();
}

void EnrolmentPanel::Combo1_Change()
{
    // Mirrors the marital-status choice into the hidden Text15; index -1 gives an empty text.
    text15_->setText(combo1_->currentText());
}

void EnrolmentPanel::Combo2_Change()
{
    // Mirrors the sex choice into the hidden Text16.
    text16_->setText(combo2_->currentText());
}

void EnrolmentPanel::Combo3_Change()
{
    // Mirrors the group choice into the hidden Text17.
    text17_->setText(combo3_->currentText());
}

bool EnrolmentPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the age box are filtered; returning true stops the key from reaching the
    // box.
    if (watched == text5_ && event->type() == QEvent::KeyPress)
        return Text5_KeyPress(*static_cast<QKeyEvent*>(event));
    return QFrame::eventFilter(watched, event);
}

// Returns whether the key is discarded.
bool EnrolmentPanel::Text5_KeyPress(const QKeyEvent& key)
{
    // An allowed key goes on to the box; any other key is discarded with a beep and a timed
    // NotANumber notice over the main window.
    if (passesDigitsOnly(key))
        return false;
    QApplication::beep();
    TimedMessage(mainWindow_, NoticeText::NotANumber);
    return true;
}

void EnrolmentPanel::Command8_Click()
{
    // The mirrors are refreshed from the lists first, because clearEntries() empties them on each
    // opening while the lists keep their choices.
    Combo1_Change();
    Combo2_Change();
    Combo3_Change();
    const EnrolmentStore::NewSubject subject = entries();
    // A missing entry is checked before a failure, so it is the one told when both are set.
    const Enrolment::Outcome outcome = Enrolment::save(subject);
    if (outcome.missing) {
        // The missing entry's position in checkOrder() picks the message and the control in
        // checks_, which lists them in the same order; e.g. a missing age is index 4.
        tellMissing(static_cast<int>(Enrolment::checkOrder().indexOf(*outcome.missing)));
        return;
    }
    if (outcome.failure) {
        tellFailure(outcome.failure);
        return;
    }
    // On success the hidden result boxes are filled, listeners are told, and then the panels are
    // asked to hide; the entries stay until the next open() clears them.
    showEnrolled(subject);
    emit subjectEnrolled();
    emit panelsHideRequested();
}

// The entries as Save reads them: the boxes and the lists' choices (which the hidden Text15,
// Text16 and Text17 only show).
EnrolmentStore::NewSubject EnrolmentPanel::entries() const
{
    return {.code = text11_->text(),
            .firstName = text6_->text(),
            .lastName = text4_->text(),
            .age = text5_->text(),
            .sex = combo2_->currentText(),
            .marital = combo1_->currentText(),
            .education = text7_->text(),
            .date = text8_->text(),
            .time = text9_->text(),
            .group = combo3_->currentText()};
}

// The first missing entry's notice, and the focus to its control.
void EnrolmentPanel::tellMissing(int checkIndex)
{
    const EntryCheck& check = checks_.at(checkIndex);
    TimedMessage(mainWindow_, check.message);
    check.focus->setFocus();
}

// A code already enrolled (found by the check, or refused by the server as another workstation
// enrolled it meanwhile) is the operator's to change; a failed read or write is told with the
// store's words. The panel stays open with everything entered.
void EnrolmentPanel::tellFailure(const Failure& failure)
{
    // A duplicate code gets only a short timed notice, with no headline or detail.
    if (failure.kind == Failure::Kind::DuplicateCode) {
        TimedMessage(mainWindow_, QStringLiteral("فردديگري با اين کد ثبت شده"));
        return;
    }
    // A failure in the "check-code" step gets its own headline. Any other step gets the message
    // that nothing was saved and the entries remain on screen for another try.
    const QString headline =
        failure.step == QLatin1String("check-code")
            ? QStringLiteral("بررسی تکراری نبودن کد ممکن نشد؛ آزمودنی ثبت نشد.")
            : QStringLiteral(
                  "ثبت آزمودنی انجام نشد و هیچ اطلاعاتی از او ذخیره نشد. اطلاعات "
                  "وارد شده روی صفحه باقی است و می‌توانید دوباره ذخیره کنید.");
    // A NotAllowed failure goes to FailureText::show() with the headline. Any other goes to
    // DataFailure::show(), with the failure's detail, if any, on a line below the headline.
    if (failure.kind == Failure::Kind::NotAllowed)
        return FailureText::show(headline, failure);
    DataFailure::show(failure.detail.isEmpty() ? headline
                                               : headline + QLatin1Char('\n') + failure.detail);
}

// The hidden boxes of the subject just enrolled: its first name and its code.
void EnrolmentPanel::showEnrolled(const EnrolmentStore::NewSubject& subject)
{
    // These boxes keep the last enrolled subject after the panel hides; clearEntries() does not
    // touch them.
    text13_->setText(subject.firstName);
    text10_->setText(subject.code);
}

// A new enrolment starts from empty entries; the lists keep their choices.
void EnrolmentPanel::clearEntries()
{
    // The three hidden mirrors are cleared but the lists are not, so a mirror can be empty while
    // its list shows a choice until the next change or Save.
    for (QLineEdit* box :
         {text11_, text6_, text4_, text5_, text16_, text15_, text7_, text8_, text9_, text17_})
        box->clear();
}

void EnrolmentPanel::Command10_Click()
{
    // Cancel writes nothing; the entries remain until the next open() clears them.
    emit panelsHideRequested();
}
