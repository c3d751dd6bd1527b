/*
 * The settings menu builds its three designed buttons inside itself and places two further frames
 * just below it as children of the main window. Because those frames are not its children,
 * showEvent and hideEvent show and hide them along with the menu. Each button handler first asks
 * the main window to close its panels through panelsHideRequested. It then either shows the menu
 * again and requests a side panel, or leaves the menu closed and asks for a screen that opens over
 * the main window.
 */
#include "appearance/SettingsMenu.h"

#include "app/FrmPeople.h"
#include "appearance/ClinicPanel.h"
#include "appearance/PanelButton.h"
#include "appearance/ThemePanel.h"
#include "ui/Accessible.h"
#include "ui/Twips.h"

#include <QPushButton>

SettingsMenu::SettingsMenu(QWidget* mainWindow) : QFrame(mainWindow)
{
    setObjectName(QStringLiteral("Frame8"));
    setFrameShape(QFrame::StyledPanel);
    panelButton(this, QStringLiteral("Command68"), QStringLiteral("تغيير تم برنامه"),
                twipsRect(120, 240, 1905, 555), [this] { Command68_Click(); });
    panelButton(this, QStringLiteral("Command67"), QStringLiteral(" تعريف نام کلينيک"),
                twipsRect(120, 840, 1905, 555), [this] { Command67_Click(); });
    panelButton(this, QStringLiteral("Command69"), QStringLiteral("خروج"),
                twipsRect(480, 1500, 1185, 435), [this] { Command69_Click(); });
    // buildScalesRow must come before buildPeopleButton, which puts its button inside scales_.
    buildAddedRow(mainWindow);
    buildScalesRow(mainWindow);
    buildPeopleButton();
    Accessible::describeChildren(
        this,
        {{"Command68", QString(),
          QStringLiteral(
              "فهرست تم‌ها را باز می‌کند تا ظاهر برنامه عوض شود")},
         {"Command67", QString(),
          QStringLiteral(
              "نام و آدرس کلینیک را برای سربرگ و گزارش‌ها می‌گیرد")},
         {"Command69", QStringLiteral("خروج از تنظیمات"),
          QStringLiteral("فهرست تنظیمات را می‌بندد")}});
    hide();
}

// The entries added to the designed menu, side by side in a row just below it: the text size
// of the test screen and the server a clinic network's workstations share.
void SettingsMenu::buildAddedRow(QWidget* mainWindow)
{
    added_ = new QFrame(mainWindow);
    added_->setObjectName(QStringLiteral("Frame8Added"));
    added_->setFrameShape(QFrame::StyledPanel);
    // Top 3780 + 2055 = 5835 twips, the menu's bottom edge, with the menu's left edge and width.
    added_->setGeometry(twipsRect(6060, 3780 + 2055, 2175, 645));
    QPushButton* textSize =
        panelButton(added_, QStringLiteral("CmdTextSize"), QStringLiteral("اندازهٔ متن"),
                    twipsRect(825, 60, 1290, 525), [this] {
                        reopenBeside();
                        emit textSizePanelRequested();
                    });
    Accessible::describe(
        textSize, QStringLiteral("اندازهٔ متن صفحهٔ آزمون"),
        QStringLiteral(
            "پنل بزرگ‌کردن پرسش‌ها و دکمه‌های صفحهٔ آزمون را "
            "باز می‌کند"));
    QPushButton* server = panelButton(added_, QStringLiteral("ServerPanelButton"),
                                      QStringLiteral("سرور"), twipsRect(60, 60, 705, 525), [this] {
                                          reopenBeside();
                                          emit serverPanelRequested();
                                      });
    Accessible::describe(
        server, QStringLiteral("سرور پایگاه داده"),
        QStringLiteral(
            "پایگاه داده مشترک چند ایستگاه را انتخاب می‌کند"));
    added_->hide();
}

// The entries added below the right end of the added row, clear of the banner to their left, one
// above the other: the scales screen's, and the people screen's (offered to an admin, and to
// anyone while no account exists, to make the first admin).
void SettingsMenu::buildScalesRow(QWidget* mainWindow)
{
    scales_ = new QFrame(mainWindow);
    scales_->setObjectName(QStringLiteral("Frame8Scales"));
    scales_->setFrameShape(QFrame::StyledPanel);
    // Starts at 6480, below the 645-twip added row; 7005 + 1230 = 8235 lines its right edge up
    // with the menu's.
    scales_->setGeometry(twipsRect(7005, 3780 + 2055 + 645, 1230, 1230));
    QPushButton* scales =
        panelButton(scales_, QStringLiteral("CmdScales"), QStringLiteral("مقیاس‌ها"),
                    twipsRect(60, 60, 1110, 525), [this] {
                        // The scales and people screens open over the main window, so the menu is
                        // not shown again here.
                        emit panelsHideRequested();
                        emit scalesScreenRequested();
                    });
    Accessible::describe(
        scales, QStringLiteral("مقیاس‌ها"),
        QStringLiteral(
            "صفحه مقیاس‌ها را باز می‌کند: فهرست، نصب از پرونده، روشن و "
            "خاموش کردن و ذخیره تعریف"));
    scales_->hide();
}

void SettingsMenu::buildPeopleButton()
{
    // The second slot of the scales frame, 645 twips down, below the scales button.
    people_ = panelButton(scales_, QStringLiteral("CmdPeople"), QStringLiteral("کاربران"),
                          twipsRect(60, 645, 1110, 525), [this] {
                              emit panelsHideRequested();
                              FrmPeople::open(this);
                          });
    Accessible::describe(
        people_, QStringLiteral("کاربران و نقش‌ها"),
        QStringLiteral(
            "کاربران، نقش‌ها، گذرواژه‌ها و زمان قفل را "
            "مدیریت می‌کند"));
}

void SettingsMenu::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Checked again on each showing, so the button follows FrmPeople::offered() as it stands when
    // the menu opens.
    people_->setVisible(FrmPeople::offered());
    for (QFrame* row : {added_, scales_}) {
        row->show();
        // Raised so the rows stay on top of their sibling widgets in the main window.
        row->raise();
    }
}

void SettingsMenu::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    added_->hide();
    scales_->hide();
}

void SettingsMenu::open()
{
    show();
    // The added rows keep their own fixed rectangles; only the menu itself is placed here.
    setGeometry(twipsRect(6060, 3780, 2175, 2055));
}

// Every opener starts from a main window with no panel open, then shows this menu again.
void SettingsMenu::reopenBeside()
{
    // Whatever the receivers close, the menu shows itself again afterwards, so it stays open
    // beside the requested panel.
    emit panelsHideRequested();
    show();
}

void SettingsMenu::Command68_Click()
{
    reopenBeside();
    emit themePanelRequested();
}

void SettingsMenu::Command67_Click()
{
    reopenBeside();
    emit clinicPanelRequested();
}

void SettingsMenu::Command69_Click()
{
    // The menu does not hide itself here; closing it rests on the receivers of
    // panelsHideRequested.
    emit panelsHideRequested();
}
