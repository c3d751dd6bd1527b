/*
 * A main-window panel that edits, tests and switches the workstation's database server. typed()
 * reads the five boxes into an address, and probe() tries it under a wait cursor. Switching also
 * stores a typed password in the password file, tries logging in through that file, and only then
 * hands the address to ClinicSettings::chooseServer. Every outcome goes through tell(), which
 * grows the result label and calls placeResult() to move the buttons and the panel below it.
 * Refusals and failed switches also raise a warning.
 */
#include "appearance/ServerPanel.h"

#include "actions/Permissions.h"
#include "appearance/PanelButton.h"
#include "data/ClinicSettings.h"
#include "data/PasswordFile.h"
#include "ui/Accessible.h"
#include "ui/BoxCaption.h"
#include "ui/FailureText.h"
#include "ui/Notice.h"
#include "ui/StoreWords.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// In twips: the panel's width, its boxes' and the height of one row of box and caption.
constexpr int panelWidth = 5700;
constexpr int boxWidth = 3900;
constexpr int rowHeight = 480;
constexpr int firstRow = 180;
// The result below the boxes: at least two lines high, more as its text needs.
constexpr int resultTop = firstRow + 5 * rowHeight;
constexpr int resultHeight = 780;
constexpr int resultGap = 60;
// (5700 − 300) / 2 = 2700 twips, so two buttons fit side by side within the margins.
constexpr int buttonWidth = (panelWidth - 300) / 2;
constexpr int buttonRow = 540;
constexpr int buttonHeight = 450;
constexpr int panelTop = 600;
// Below the last row of buttons, and below the panel within the main window.
constexpr int bottomMargin = 60;

} // namespace

ServerPanel::ServerPanel(QWidget* mainWindow)
    : QFrame(mainWindow),
      host_(entryBox(QStringLiteral("ServerHost"), QStringLiteral(" :سرور"),
                     QStringLiteral("نام یا نشانی رایانه سرور، یا پوشه سوکت آن"), 0)),
      port_(entryBox(QStringLiteral("ServerPort"), QStringLiteral(" :درگاه"),
                     QStringLiteral("شماره درگاه سرور؛ خالی یعنی ۵۴۳۲"), 1)),
      database_(entryBox(QStringLiteral("ServerDatabase"), QStringLiteral(" :پایگاه داده"),
                         QStringLiteral("نام پایگاه داده روی سرور"), 2)),
      user_(entryBox(QStringLiteral("ServerUser"), QStringLiteral(" :کاربر"),
                     QStringLiteral("نام کاربر سرور"), 3)),
      password_(entryBox(
          QStringLiteral("ServerPassword"), QStringLiteral(" :گذرواژه"),
          QStringLiteral("گذرواژه کاربر؛ خالی یعنی بی‌گذرواژه"),
          4)),
      result_(new QLabel(this))
{
    setObjectName(QStringLiteral("ServerPanel"));
    setFrameShape(QFrame::StyledPanel);
    password_->setEchoMode(QLineEdit::Password);
    result_->setObjectName(QStringLiteral("ServerResult"));
    result_->setTextFormat(Qt::PlainText);
    result_->setWordWrap(true);
    result_->setGeometry(twipsRect(120, resultTop, panelWidth - 240, resultHeight));
    Accessible::describe(
        result_, QString(),
        QStringLiteral(
            "پایگاه داده‌ای که این ایستگاه با آن کار می‌کند و "
            "نتیجه آزمودن سرور"));
    // The four buttons' names, captions, spoken descriptions and handlers; Close uses
    // QWidget::hide, so it only hides the panel.
    const struct
    {
        const char* name;
        QString caption;
        QString spoken;
        void (ServerPanel::*clicked)();
    } buttons[] = {
        {"ServerTest", QStringLiteral("آزمودن"),
         QStringLiteral("اتصال به سرور نوشته‌شده را می‌آزماید"),
         &ServerPanel::testClicked},
        {"ServerUse", QStringLiteral("کار با این سرور"),
         QStringLiteral(
             "این ایستگاه از این پس با این سرور کار می‌کند"),
         &ServerPanel::useServerClicked},
        {"ServerLocal", QStringLiteral("پرونده محلی"),
         QStringLiteral(
             "این ایستگاه به پرونده محلی خود برمی‌گردد"),
         &ServerPanel::useLocalFileClicked},
        {"ServerClose", QStringLiteral("بستن"),
         QStringLiteral("این صفحه را می‌بندد"), &QWidget::hide},
    };
    // Two rows of two buttons below the result, the first of each row on the right; placed by
    // placeResult().
    for (int i = 0; i < 4; ++i) {
        // Each lambda copies its own member pointer; the empty rectangle is replaced by
        // placeResult() below.
        buttons_[i] =
            panelButton(this, QString::fromLatin1(buttons[i].name), buttons[i].caption, QRect(),
                        [this, clicked = buttons[i].clicked] { (this->*clicked)(); });
        Accessible::describe(buttons_[i], buttons[i].caption, buttons[i].spoken);
    }
    // Runs only now because it reads buttons_[3]'s geometry; the panel then stays hidden until
    // open().
    placeResult();
    hide();
}

void ServerPanel::placeResult()
{
    const QRect least = twipsRect(120, resultTop, panelWidth - 240, resultHeight);
    const int needed = result_->heightForWidth(least.width());
    // The label only grows: when the needed height is below the two-line least height, the
    // adjustment is max(0, negative) = 0.
    result_->setGeometry(least.adjusted(0, 0, 0, std::max(0, needed - least.height())));
    // bottom() is the last row inside the rectangle, hence the +1 before the gap.
    const int buttonsTop = result_->geometry().bottom() + 1 + twips(resultGap);
    for (int i = 0; i < 4; ++i) {
        // Even buttons go right at 5700 − 120 − 2700 = 2880 twips and odd ones left at 120, so
        // Test and Local file head their rows on the right.
        const int left = i % 2 == 0 ? panelWidth - 120 - buttonWidth : 120;
        buttons_[i]->setGeometry(twips(left), buttonsTop + (i / 2) * twips(buttonRow),
                                 twips(buttonWidth), twips(buttonHeight));
    }
    const int height = buttons_[3]->geometry().bottom() + 1 + twips(bottomMargin);
    // A panel taller than the room below its place rises as far as it must.
    int top = twips(panelTop);
    if (parentWidget())
        top = std::max(0, std::min(top, parentWidget()->height() - twips(bottomMargin) - height));
    setGeometry(twips(240), top, twips(panelWidth), height);
}

QLineEdit* ServerPanel::entryBox(const QString& name, const QString& caption, const QString& spoken,
                                 int row)
{
    // Rows 0 to 4 put the boxes at 180, 660, 1140, 1620 and 2100 twips.
    const int top = firstRow + row * rowHeight;
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setGeometry(twipsRect(120, top, boxWidth, 390));
    box->setLayoutDirection(Qt::LeftToRight); // names, numbers and paths read left to right
    // 120 + 3900 + 60 = 4080; the caption fills the 1530 twips left before the panel's edge.
    constexpr int captionLeft = 120 + boxWidth + 60;
    boxCaption(caption, box, twipsRect(captionLeft, top, panelWidth - 90 - captionLeft, 390))
        ->setObjectName(name + QStringLiteral("Caption"));
    // The caption without its first two characters, the space and the colon, serves as the spoken
    // name.
    Accessible::describe(box, caption.mid(2), spoken);
    return box;
}

void ServerPanel::open()
{
    ServerChoice::Address address;
    Failure ignored;
    // When the saved address cannot be parsed, the boxes keep whatever they held before.
    if (ServerChoice::parse(ClinicSettings::instance().serverUri(), &address, &ignored)) {
        host_->setText(address.host);
        // A single positive port shows as a number; otherwise the address's ports text is shown as
        // kept.
        port_->setText(address.port > 0 ? QString::number(address.port) : address.ports);
        database_->setText(address.database);
        user_->setText(address.user);
    }
    // The password is never filled back in from the settings, so each opening starts with an empty
    // box.
    password_->clear();
    show();
    raise();
    showCurrentStore();
}

void ServerPanel::showCurrentStore()
{
    const ClinicSettings& settings = ClinicSettings::instance();
    QString text =
        settings.onServer()
            ? QStringLiteral("این ایستگاه با سرور «%1» کار می‌کند.")
                  .arg(settings.storeName())
            : QStringLiteral(
                  "این ایستگاه با پرونده محلی خود کار می‌کند.");
    // An override by the variable named ServerChoice::Variable is mentioned, since it outranks the
    // choice made here.
    if (settings.serverOverridden())
        text += QStringLiteral(" متغیر %1 این را تعیین کرده و بر انتخاب این صفحه مقدم است.")
                    .arg(QLatin1String(ServerChoice::Variable));
    tell(text);
}

void ServerPanel::tell(const QString& text)
{
    result_->setText(text);
    placeResult();
}

bool ServerPanel::typed(ServerChoice::Address* address, QString* problem) const
{
    ServerChoice::Address read;
    // Host, database and user are trimmed; the password is kept exactly as typed.
    read.host = host_->text().trimmed();
    read.database = database_->text().trimmed();
    read.user = user_->text().trimmed();
    read.password = password_->text();
    if (Failure unread; !ServerChoice::readPorts(port_->text().trimmed(), &read, &unread)) {
        *problem = StoreWords::told(unread);
        return false;
    }
    // Of several servers (a primary and its standbys), the one that takes writes.
    if (ServerChoice::hosts(read).size() > 1)
        read.targetSessionAttrs = QStringLiteral("read-write");
    if (read.database.isEmpty()) {
        *problem = QStringLiteral("نام پایگاه داده را بنویسید.");
        return false;
    }
    // A password that PasswordFile refuses stops here, before any connection is tried.
    if (const Failure refused = PasswordFile::refusal(read.password)) {
        *problem = StoreWords::told(refused);
        return false;
    }
    *address = read;
    return true;
}

QString ServerPanel::probe(const ServerChoice::Address& address) const
{
    // The connection attempt blocks the interface, so the wait cursor is set around it and
    // restored before the reason is built.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Failure failure = ClinicSettings::instance().probeServer(address);
    QApplication::restoreOverrideCursor();
    return StoreWords::reason(failure);
}

void ServerPanel::testClicked()
{
    ServerChoice::Address address;
    QString problem;
    // problem stays empty only when the address was complete and the server answered.
    if (typed(&address, &problem))
        problem = probe(address);
    tell(problem.isEmpty() ? QStringLiteral("سرور «%1» پاسخ داد و آماده کار است.")
                                 .arg(ServerChoice::describe(address))
                           : problem);
}

QString ServerPanel::loginThroughFile(ServerChoice::Address address) const
{
    // The copy's password is cleared so this login can succeed only through the password file, as
    // the workstation's later logins will.
    address.password.clear();
    const QString problem = probe(address);
    if (problem.isEmpty())
        return {};
    return QStringLiteral("گذرواژه در «%1» نوشته شد، اما ورود به سرور با آن پرونده ممکن نشد.\n")
               .arg(QDir::toNativeSeparators(PasswordFile::path())) +
           problem;
}

void ServerPanel::useServerClicked()
{
    if (refusedForRole())
        return;
    ServerChoice::Address address;
    QString problem;
    if (typed(&address, &problem))
        problem = probe(address);
    // The workstation will log in with what the password file holds: that login is tried
    // before it switches.
    if (problem.isEmpty() && !address.password.isEmpty()) {
        // Reached only when typing and the probe both succeeded and a password was given; an empty
        // password skips the file and its second login.
        Failure unkept;
        problem = PasswordFile::remember(address, &unkept) ? loginThroughFile(address)
                                                           : StoreWords::told(unkept);
    }
    // The switch happens only if every earlier step left problem empty, so a failure at any step
    // leaves the previous store in use.
    if (problem.isEmpty())
        problem = StoreWords::reason(
            ClinicSettings::instance().chooseServer(ServerChoice::uriOf(address)));
    if (!problem.isEmpty()) {
        tell(problem);
        Notice::warn(this, QStringLiteral("این ایستگاه به سرور نرفت و با همان پایگاه داده "
                                          "پیشین کار می‌کند.\n") +
                               problem);
        return;
    }
    password_->clear();
    showCurrentStore();
    // Receivers read what the screens show anew from the new store.
    emit storeChanged();
}

// The choice of server is an admin's (once accounts exist); another role is told so.
bool ServerPanel::refusedForRole()
{
    const Failure refused = Permissions::check(Permissions::Action::Server);
    // Warns once with the refusal and returns true, so the caller stops before touching any
    // setting.
    if (refused)
        Notice::warn(this,
                     FailureText::words(QStringLiteral("این ایستگاه سرور را عوض نکرد."), refused));
    return refused.failed();
}

void ServerPanel::useLocalFileClicked()
{
    if (refusedForRole())
        return;
    // An empty URI is what this panel passes to go back to the local file.
    const QString problem = StoreWords::reason(ClinicSettings::instance().chooseServer(QString()));
    if (!problem.isEmpty()) {
        tell(problem);
        Notice::warn(this, problem);
        return;
    }
    showCurrentStore();
    emit storeChanged();
}
