#include "app/Frm1.h"

#include "about/About.h"
#include "actions/TestSession.h"
#include "app/Banner.h"
#include "app/Calculator.h"
#include "app/SingleInstance.h"
#include "app/WindowFlow.h"
#include "appearance/ApplyTheme.h"
#include "appearance/ClinicPanel.h"
#include "appearance/FrmScales.h"
#include "appearance/ServerPanel.h"
#include "appearance/SettingsMenu.h"
#include "appearance/TextSizePanel.h"
#include "appearance/ThemeBox.h"
#include "appearance/ThemePanel.h"
#include "data/ClinicSettings.h"
#include "data/Columns.h"
#include "data/EnrolmentStore.h"
#include "data/ScaleStore.h"
#include "enrolment/EnrolmentPanel.h"
#include "lookup/FrmCode.h"
#include "questionnaire/Questionnaires.h"
#include "scoring/FrmkLID.h"
#include "testscreen/FrmTest.h"
#include "ui/Accessible.h"
#include "ui/ApplicationEnd.h"
#include "ui/FailureText.h"
#include "ui/HiddenBox.h"
#include "ui/InputBox.h"
#include "ui/ModalRun.h"
#include "ui/Notice.h"
#include "ui/ScaleChoice.h"
#include "ui/TimedMessage.h"
#include "ui/Twips.h"
#include "ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <optional>

namespace {

// Where the last main window stood when it closed.
std::optional<QPoint>& lastMainWindowPlace()
{
    static std::optional<QPoint> place;
    return place;
}

struct HelpText
{
    const char* button;
    QString text;
};

const QList<HelpText>& hoverHelp()
{
    static const QList<HelpText> table{
        {"Command1", QStringLiteral(" شما بايد هر آزمودني را ابتدا ثبت نام کرده و سپس روي دکمه "
                                    "اجراي تست کليک کرده و کد آزمودني را وارد کنيد")},
        {"Command2", QStringLiteral(" جهت جواب دادن به سؤالها روي اين دکمه کليک کنيد و کد آزمودني "
                                    "مورد نظر را وارد کنيد ")},
        {"Command3", QStringLiteral(" جهت کليد گذاري روي اين دکمه کليک مي کنيد")},
        {"Command4", QStringLiteral(" درصورتيکه کد آزمودني را فراموش کرده ايد با کليک بر روي  اين "
                                    "قسمت مي توانيد آن را بدست بياوريد")},
        {"Command9", QStringLiteral("با کليک بر روي اين دکمه شمامي توانيد:1- تم برنامه را عوض کنيد "
                                    "2- نام و آدرس کلينيک را وارد کنيد")},
    };
    return table;
}

} // namespace

Frm1::Frm1(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Frm1"));
    setWindowTitle(QStringLiteral("Senvora"));
    setFixedSize(twips(10620), twips(8460));
    setMouseTracking(true);
    // Each main window starts from the stored settings (on a server another workstation may have
    // changed the clinic's name since).
    if (const Failure failure = ClinicSettings::instance().reload())
        FailureText::showRead(failure);
    buildHiddenBoxes();
    buildHeaderAndBanner();
    buildMenu();
    buildPanels();
    hasAnswerRows(); // the subject store is opened (made when missing) as the window opens
    Form_Load();
}

Frm1::~Frm1() = default;

Frm1* Frm1::openNew()
{
    auto* window = new Frm1;
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (window->startRefused()) {
        delete window;
        return nullptr;
    }
    // A new main window (after a theme change) opens where the last one was.
    if (lastMainWindowPlace())
        window->move(*lastMainWindowPlace());
    else
        WindowPlacement::centre(window, nullptr);
    window->show();
    return window;
}

QString Frm1::siteAddress()
{
    return QStringLiteral("https://senvora.ir/");
}

// Text1 shows the stored theme number and Text3 the closing mode; neither is read back.
void Frm1::buildHiddenBoxes()
{
    text1_ = themeBox(this, QStringLiteral("Text1"));
    text3_ = hiddenBox(this, QStringLiteral("Text3"));
}

void Frm1::buildHeaderAndBanner()
{
    skinLabel1_ = new QLabel(this);
    skinLabel1_->setObjectName(QStringLiteral("SkinLabel1"));
    skinLabel1_->setGeometry(twipsRect(120, 60, 10380, 420));
    skinLabel1_->setAlignment(Qt::AlignCenter);
    skinLabel1_->setTextFormat(Qt::PlainText);

    skinLabel2_ = new QLabel(this);
    skinLabel2_->setObjectName(QStringLiteral("SkinLabel2"));
    skinLabel2_->setGeometry(twipsRect(300, 7740, 9975, 615));
    skinLabel2_->setAlignment(Qt::AlignCenter);
    skinLabel2_->setTextFormat(Qt::PlainText);
    skinLabel2_->setWordWrap(true);
    skinLabel2_->hide();

    picture1_ = new QLabel(this);
    picture1_->setObjectName(QStringLiteral("Picture1"));
    picture1_->setGeometry(twipsRect(720, 6540, 6270, 690));
    picture1_->setPixmap(Banner::picture(picture1_->size()));
    picture1_->setCursor(Qt::PointingHandCursor);
    picture1_->setToolTip(QStringLiteral("جهت ورود به سايت کليک کنيد"));
    picture1_->setAccessibleName(Banner::spokenText()); // the tooltip describes it
    picture1_->installEventFilter(this);

    for (QWidget* widget : {static_cast<QWidget*>(skinLabel1_), static_cast<QWidget*>(skinLabel2_),
                            static_cast<QWidget*>(picture1_)})
        widget->setAttribute(Qt::WA_NoMousePropagation);
}

QAbstractButton* Frm1::menuButton(const QString& name, const QString& caption, int slot)
{
    auto* button = new QPushButton(caption, frame7_);
    button->setObjectName(name);
    button->setGeometry(twipsRect(150, 150 + slot * 690, 1935, 600));
    button->setMouseTracking(true);
    button->installEventFilter(this);
    return button;
}

void Frm1::buildMenu()
{
    frame7_ = new QFrame(this);
    frame7_->setObjectName(QStringLiteral("Frame7"));
    frame7_->setGeometry(twipsRect(8280, 540, 2235, 6555));
    frame7_->setFrameShape(QFrame::StyledPanel);
    frame7_->setMouseTracking(true);
    frame7_->installEventFilter(this);

    const auto on = [this](QAbstractButton* button, void (Frm1::*handler)()) {
        connect(button, &QAbstractButton::clicked, this, handler);
    };
    on(menuButton(QStringLiteral("Command1"), QStringLiteral("ثبت نام آزمودني"), 0),
       &Frm1::Command1_Click);
    on(menuButton(QStringLiteral("Command2"), QStringLiteral("اجراي تست"), 1),
       &Frm1::Command2_Click);
    on(menuButton(QStringLiteral("Command3"), QStringLiteral("کليد گذاري"), 2),
       &Frm1::Command3_Click);
    on(menuButton(QStringLiteral("Command4"), QStringLiteral("نمايش کد آزمودني"), 3),
       &Frm1::Command4_Click);
    on(menuButton(QStringLiteral("Command5"), QStringLiteral("ماشين حساب"), 4),
       &Frm1::Command5_Click);
    on(menuButton(QStringLiteral("Command9"), QStringLiteral("تنظيمات"), 5), &Frm1::Command9_Click);
    on(menuButton(QStringLiteral("Command11"), QStringLiteral("درباره ما"), 6),
       &Frm1::Command11_Click);
    on(menuButton(QStringLiteral("Command6"), QStringLiteral("خروج"), 8), &Frm1::Command6_Click);
    describeMenu();
}

void Frm1::describeMenu()
{
    Accessible::describeChildren(
        frame7_,
        {{"Command1", QString(),
          QStringLiteral(
              "برگه ثبت نام آزمودنی تازه را باز می‌کند")},
         {"Command2", QString(),
          QStringLiteral(
              "کد آزمودنی را می‌پرسد و پرسش‌های آزمون را به او نشان می‌دهد")},
         {"Command3", QString(),
          QStringLiteral(
              "صفحه نمره‌گذاری و چاپ نتیجه آزمودنی را باز می‌کند")},
         {"Command4", QString(),
          QStringLiteral(
              "کد فراموش‌شده آزمودنی را از روی نام یا گروه پیدا می‌کند")},
         {"Command5", QString(),
          QStringLiteral("ماشین حساب رایانه را باز می‌کند")},
         {"Command9", QString(),
          QStringLiteral(
              "تم برنامه و نام و آدرس کلینیک را تنظیم می‌کند")},
         {"Command11", QString(),
          QStringLiteral(
              "صفحه درباره سازندگان برنامه را نشان می‌دهد")},
         {"Command6", QString(),
          QStringLiteral(
              "برنامه را می‌بندد و پیش از آن برای پشتیبان‌گیری می‌پرسد")}});
}

void Frm1::buildPanels()
{
    frame10_ = new EnrolmentPanel(this);
    frame8_ = new SettingsMenu(this);
    frame9_ = new ClinicPanel(this);
    frame6_ = new ThemePanel(this);
    serverPanel_ = new ServerPanel(this);
    textSizePanel_ = new TextSizePanel(this);
    for (QWidget* panel :
         {static_cast<QWidget*>(frame10_), static_cast<QWidget*>(frame8_),
          static_cast<QWidget*>(frame9_), static_cast<QWidget*>(frame6_),
          static_cast<QWidget*>(serverPanel_), static_cast<QWidget*>(textSizePanel_)})
        panel->setAttribute(Qt::WA_NoMousePropagation);
    connect(frame9_->nameBox(), &QLineEdit::textChanged, this, &Frm1::Text2_Change);
    Text2_Change(frame9_->nameBox()->text());
    connect(frame10_, &EnrolmentPanel::panelsHideRequested, this, &Frm1::HidePanels);
    connect(frame10_, &EnrolmentPanel::subjectEnrolled, this, [this] { subjectsSeen_ = true; });
    connect(frame8_, &SettingsMenu::panelsHideRequested, this, &Frm1::HidePanels);
    connect(frame8_, &SettingsMenu::themePanelRequested, frame6_, &ThemePanel::open);
    connect(frame8_, &SettingsMenu::clinicPanelRequested, frame9_, &ClinicPanel::open);
    connect(frame8_, &SettingsMenu::textSizePanelRequested, textSizePanel_, &TextSizePanel::open);
    connect(frame6_, &ThemePanel::themeStored, this, &Frm1::themeStored);
    connect(frame8_, &SettingsMenu::serverPanelRequested, serverPanel_, &ServerPanel::open);
    connect(frame8_, &SettingsMenu::scalesScreenRequested, this, &Frm1::showScalesScreen);
    connect(serverPanel_, &ServerPanel::storeChanged, this, &Frm1::storeChanged);
}

void Frm1::Form_Load()
{
    // Themed first, so that a box telling of a refused start looks like every other box.
    ApplyTheme(this, ClinicSettings::instance().theme());
    if (const SingleInstance::Outcome lock = SingleInstance::acquire();
        lock != SingleInstance::Outcome::Acquired) {
        startRefused_ = true;
        const bool running = lock == SingleInstance::Outcome::AnotherCopyRuns;
        Notice::tell(this, running ? QMessageBox::Information : QMessageBox::Critical,
                     running ? QStringLiteral("Warnnig") : Notice::ErrorTitle,
                     running ? QStringLiteral("برنامه در حال اجراست") : SingleInstance::problem());
        ApplicationEnd::endNow();
        return;
    }
    closingForTheme_ = false;
    showClosingMode();
}

void Frm1::showClosingMode()
{
    text3_->setText(closingForTheme_ ? QStringLiteral("1") : QStringLiteral("2"));
}

bool Frm1::HidePanels()
{
    frame6_->hide();
    frame10_->hide();
    frame8_->hide();
    frame9_->hide();
    serverPanel_->hide();
    textSizePanel_->hide();
    return subjectsStillReadable();
}

// A window that has seen subjects asks the store again as it hides its panels, as every action
// does first: a store that cannot be read (the server gone) is told once, here, and the action
// that asked stops rather than tell it again.
bool Frm1::subjectsStillReadable()
{
    if (!subjectsSeen_)
        return true;
    bool any = false;
    const Failure failure = EnrolmentStore::hasSubjects(&any);
    if (failure)
        FailureText::showRead(failure);
    return !failure;
}

// The subjects now come from another store, which may hold none yet.
void Frm1::storeChanged()
{
    subjectsSeen_ = false;
}

// Whether any subject is there to test or score. A window that has seen none asks the store
// again: on a server another workstation may have enrolled the first subjects since. A read that
// failed is told, and counts as none.
bool Frm1::hasAnswerRows() const
{
    if (subjectsSeen_)
        return true;
    bool any = false;
    if (const Failure failure = EnrolmentStore::hasSubjects(&any))
        FailureText::showRead(failure);
    subjectsSeen_ = any;
    return any;
}

void Frm1::Command1_Click()
{
    HidePanels();
    frame10_->open();
}

QString Frm1::askForCode()
{
    return inputBox(this, QStringLiteral("Enter Code "), QStringLiteral(" Plese Insert Code "),
                    QStringLiteral("کد آزمودنی"));
}

// With more than one scale switched on, the operator chooses the one to give by its title, the
// GDS-15 first (two scales of one title are told apart by their ids); null when the choice was
// cancelled. With the GDS-15 alone nothing is asked. The scales are read from the store afresh:
// one installed since in another room of a server is offered too.
const Questionnaire* Frm1::askForScale()
{
    ScaleStore::load(); // a store that cannot be read keeps the scales offered so far
    return chooseScale(this, QStringLiteral("کدام مقیاس اجرا شود؟"));
}

void Frm1::Command2_Click()
{
    if (!hasAnswerRows() || !HidePanels())
        return;
    if (!testScreen_)
        testScreen_ = std::make_unique<FrmTest>(this);
    if (!readForTest(TestSession::checkStore()))
        return;
    const Questionnaire* scale = askForScale();
    if (!scale)
        return;
    const QString code = askForCode();
    if (code.isEmpty()) {
        TimedMessage(this, NoticeText::CodeMissing);
        return;
    }
    // The subject the code names, whatever the script of the digits typed.
    const Failure opened = testScreen_->open(code, *scale);
    if (opened.kind == Failure::Kind::NotFound) {
        TimedMessage(this, NoticeText::NoSuchSubject);
        return;
    }
    if (!readForTest(opened))
        return;
    runModal(testScreen_.get());
    testScreen_ = std::make_unique<FrmTest>(this);
    testScreen_->resetToStart();
}

// The test screen's reads; when one failed (the server gone, the file unreadable), says so in
// one box and false: a subject that could not be read is not "not found".
bool Frm1::readForTest(const Failure& failure)
{
    if (!failure)
        return true;
    FailureText::show(QStringLiteral("اطلاعات آزمودنی خوانده نشد و آزمون اجرا نشد."), failure);
    return false;
}

void Frm1::Command3_Click()
{
    if (!hasAnswerRows() || !HidePanels())
        return;
    FrmkLID screen(this);
    runModal(&screen);
}

void Frm1::Command4_Click()
{
    if (!hasAnswerRows() || !HidePanels())
        return;
    FrmCode screen(this);
    runModal(&screen);
}

void Frm1::Command5_Click()
{
    HidePanels();
    Calculator::start(this);
}

void Frm1::Command9_Click()
{
    HidePanels();
    frame8_->open();
}

void Frm1::showScalesScreen()
{
    FrmScales screen(this);
    WindowPlacement::centre(&screen, this);
    runModal(&screen);
}

void Frm1::Command11_Click()
{
    HidePanels();
    About screen(this);
    runModal(&screen);
}

void Frm1::Command6_Click()
{
    HidePanels();
    showExitPrompt(5000, 4500);
    close();
}

void Frm1::showExitPrompt(int leftTwips, int topTwips)
{
    WindowFlow::showExitPrompt(twipsPoint(leftTwips, topTwips));
}

// A new theme is stored: its screen follows, and this window closes without the exit prompt.
void Frm1::themeStored()
{
    closingForTheme_ = true;
    showClosingMode();
    WindowFlow::showThemedScreen();
    close();
}

void Frm1::closeEvent(QCloseEvent* event)
{
    lastMainWindowPlace() = pos();
    if (!ApplicationEnd::isEnding() && !startRefused_)
        Form_Unload();
    event->accept();
}

void Frm1::Form_Unload()
{
    if (!closingForTheme_) {
        HidePanels();
        showExitPrompt(5000, 1500);
    }
}

void Frm1::Text2_Change(const QString& text)
{
    skinLabel1_->setText(text);
}

void Frm1::Picture1_Click()
{
    QDesktopServices::openUrl(QUrl(siteAddress()));
}

void Frm1::showHoverHelp(QObject* button)
{
    for (const HelpText& help : hoverHelp()) {
        if (button->objectName() == QLatin1String(help.button)) {
            skinLabel2_->setVisible(true);
            skinLabel2_->setText(help.text);
        }
    }
}

void Frm1::clearHoverHelp()
{
    skinLabel2_->setText(QString());
    skinLabel2_->setVisible(false);
}

void Frm1::mouseMoveEvent(QMouseEvent* event)
{
    clearHoverHelp();
    QWidget::mouseMoveEvent(event);
}

bool Frm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseMove) {
        if (watched == frame7_) {
            clearHoverHelp();
        } else if (watched->parent() == frame7_) {
            showHoverHelp(watched);
            return true; // a button's move never reaches the menu background
        }
    } else if (watched == picture1_ && event->type() == QEvent::MouseButtonRelease) {
        Picture1_Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
