#include "appearance/ServerPanel.h"

#include "appearance/PanelButton.h"
#include "data/Database.h"
#include "data/PasswordFile.h"
#include "ui/Accessible.h"
#include "ui/BoxCaption.h"
#include "ui/Notice.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// In twips: the panel's width, its boxes' and the height of one row of box and caption.
constexpr int panelWidth = 5700;
constexpr int boxWidth = 3900;
constexpr int rowHeight = 480;
constexpr int firstRow = 180;
constexpr int buttonsTop = firstRow + 5 * rowHeight + 840;
constexpr int buttonWidth = (panelWidth - 300) / 2;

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
    result_->setGeometry(twipsRect(120, firstRow + 5 * rowHeight, panelWidth - 240, 780));
    Accessible::describe(
        result_, QString(),
        QStringLiteral(
            "پایگاه داده‌ای که این ایستگاه با آن کار می‌کند و "
            "نتیجه آزمودن سرور"));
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
    // Two rows of two buttons below the result, the first of each row on the right.
    for (int i = 0; i < 4; ++i) {
        const int left = i % 2 == 0 ? panelWidth - 120 - buttonWidth : 120;
        const int top = buttonsTop + (i / 2) * 540;
        QPushButton* made =
            panelButton(this, QString::fromLatin1(buttons[i].name), buttons[i].caption,
                        twipsRect(left, top, buttonWidth, 450),
                        [this, clicked = buttons[i].clicked] { (this->*clicked)(); });
        Accessible::describe(made, buttons[i].caption, buttons[i].spoken);
    }
    hide();
}

QLineEdit* ServerPanel::entryBox(const QString& name, const QString& caption, const QString& spoken,
                                 int row)
{
    const int top = firstRow + row * rowHeight;
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    box->setGeometry(twipsRect(120, top, boxWidth, 390));
    box->setLayoutDirection(Qt::LeftToRight); // names, numbers and paths read left to right
    constexpr int captionLeft = 120 + boxWidth + 60;
    boxCaption(caption, box, twipsRect(captionLeft, top, panelWidth - 90 - captionLeft, 390))
        ->setObjectName(name + QStringLiteral("Caption"));
    Accessible::describe(box, caption.mid(2), spoken);
    return box;
}

void ServerPanel::open()
{
    ServerStore::Address address;
    QString ignored;
    if (ServerStore::parse(ServerStore::chosenUri(), &address, &ignored)) {
        host_->setText(address.host);
        port_->setText(address.port > 0 ? QString::number(address.port) : QString());
        database_->setText(address.database);
        user_->setText(address.user);
    }
    password_->clear();
    showCurrentStore();
    show();
    raise();
    setGeometry(twipsRect(240, 600, panelWidth, buttonsTop + 2 * 540 + 60));
}

void ServerPanel::showCurrentStore()
{
    QString text =
        Database::isServer(Database::File::Subjects)
            ? QStringLiteral("این ایستگاه با سرور «%1» کار می‌کند.")
                  .arg(Database::shownName(Database::File::Subjects))
            : QStringLiteral(
                  "این ایستگاه با پرونده محلی خود کار می‌کند.");
    if (ServerStore::isOverridden())
        text += QStringLiteral(" متغیر %1 این را تعیین کرده و بر انتخاب این صفحه مقدم است.")
                    .arg(QLatin1String(ServerStore::Variable));
    result_->setText(text);
}

void ServerPanel::tell(const QString& text)
{
    result_->setText(text);
}

bool ServerPanel::typed(ServerStore::Address* address, QString* problem) const
{
    ServerStore::Address read;
    read.host = host_->text().trimmed();
    read.database = database_->text().trimmed();
    read.user = user_->text().trimmed();
    read.password = password_->text();
    if (const QString port = port_->text().trimmed(); !port.isEmpty()) {
        bool ok = false;
        read.port = port.toInt(&ok);
        if (!ok || read.port <= 0 || read.port > 65535) {
            *problem = QStringLiteral("درگاه باید عددی از ۱ تا ۶۵۵۳۵ باشد.");
            return false;
        }
    }
    if (read.database.isEmpty()) {
        *problem = QStringLiteral("نام پایگاه داده را بنویسید.");
        return false;
    }
    *address = read;
    return true;
}

QString ServerPanel::probe(const ServerStore::Address& address) const
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ServerStore::Connection connection(address);
    QApplication::restoreOverrideCursor();
    return connection.problem();
}

void ServerPanel::testClicked()
{
    ServerStore::Address address;
    QString problem;
    if (typed(&address, &problem))
        problem = probe(address);
    tell(problem.isEmpty() ? QStringLiteral("سرور «%1» پاسخ داد و آماده کار است.")
                                 .arg(ServerStore::describe(address))
                           : problem);
}

void ServerPanel::useServerClicked()
{
    ServerStore::Address address;
    QString problem;
    if (typed(&address, &problem))
        problem = probe(address);
    if (problem.isEmpty() && !address.password.isEmpty())
        PasswordFile::remember(address, &problem);
    if (problem.isEmpty())
        ServerStore::store(ServerStore::uriOf(address), &problem);
    if (!problem.isEmpty()) {
        tell(problem);
        Notice::warn(this, QStringLiteral("این ایستگاه به سرور نرفت و با همان پایگاه داده "
                                          "پیشین کار می‌کند.\n") +
                               problem);
        return;
    }
    password_->clear();
    showCurrentStore();
    emit storeChanged();
}

void ServerPanel::useLocalFileClicked()
{
    QString problem;
    if (!ServerStore::store(QString(), &problem)) {
        tell(problem);
        Notice::warn(this, problem);
        return;
    }
    showCurrentStore();
    emit storeChanged();
}
