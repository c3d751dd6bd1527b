/*
 * Holds a fixed list of named screens. Each Entry's run function builds its window on the stack in
 * a given state, hands it to the Visitor, and destroys it when the function returns. The
 * data-driven test functions add one row per entry, or per theme and entry. runRow writes the
 * theme and the entry's text size as settings before running the entry. An entry's third field
 * holds lines such as "Frm1/Picture1: overlaps Frm1/Frame6" for faults the screen shows by design.
 * seededHome prepares a home with theme files and the two subjects the entries look up.
 */
#include "support/ScreenCatalogue.h"

#include "about/About.h"
#include "app/Frm1.h"
#include "appearance/ClinicPanel.h"
#include "appearance/FrmScales.h"
#include "appearance/Frmskin.h"
#include "appearance/ServerPanel.h"
#include "appearance/SettingsMenu.h"
#include "appearance/TextSizePanel.h"
#include "appearance/ThemeFiles.h"
#include "appearance/ThemePanel.h"
#include "backup/Frmbackup.h"
#include "backup/exitpro.h"
#include "enrolment/EnrolmentPanel.h"
#include "history/FrmGroupPicture.h"
#include "history/FrmHistory.h"
#include "history/RegistryTrail.h"
#include "lookup/ExportDialog.h"
#include "lookup/FrmCode.h"
#include "scoring/FrmkLID.h"
#include "support/TestSupport.h"
#include "testscreen/FrmTest.h"
#include "ui/Notice.h"
#include "ui/TimedMessage.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTest>

namespace ScreenCatalogue {
namespace {

// This is the first seeded subject's code; the subject history entry opens it.
const QString seededCode = QStringLiteral("A1001");

void click(QWidget* screen, const char* name)
{
    // A missing button is skipped silently, and the screen is visited in whatever state it has.
    auto* button = screen->findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
}

// A window of its own: shown, visited, closed.
template <typename Screen> Entry standalone(const QString& name)
{
    return {name, [](const Visitor& visit) {
                // The screen lives only for the visit and is destroyed when the lambda returns.
                Screen screen;
                screen.show();
                visit(&screen);
            }};
}

// A window of the code finder's, filled, shown over it.
template <typename Screen>
Entry fromCodeFinder(const QString& name, const std::function<void(Screen&)>& fill)
{
    return {name, [fill](const Visitor& visit) {
                // The owner is declared before its child screen, so the child is destroyed first
                // at scope end. The parent therefore never deletes a stack object.
                FrmCode owner;
                owner.show();
                Screen screen(&owner);
                fill(screen);
                screen.show();
                visit(&screen);
            }};
}

// A main window with one of its panels open.
Entry mainWindow(const QString& name, const std::function<void(Frm1&)>& open,
                 const QStringList& byDesign = {})
{
    return {name,
            [open](const Visitor& visit) {
                Frm1 window;
                window.show();
                open(window);
                visit(&window);
            },
            byDesign};
}

// The test screen in a state ("prepare" brings it there) seen at a text size; the name tells a
// size other than the designed one.
Entry testScreenAt(const QString& state, int percent, const std::function<void(FrmTest&)>& prepare,
                   const QStringList& byDesign = {})
{
    // For example, 150 gives "test screen, an item, text 150%", while 100 gives just "test screen,
    // an item".
    const QString size = percent == 100 ? QString() : QStringLiteral(", text %1%").arg(percent);
    return {QStringLiteral("test screen, ") + state + size,
            [prepare](const Visitor& visit) {
                FrmTest screen;
                // Nothing shows the screen here; each prepare shows it itself, itemAtTextSize
                // before its click and laterIntroduction after its reset.
                prepare(screen);
                visit(&screen);
            },
            byDesign, percent};
}

// The test screen with its first item.
Entry itemAtTextSize(int percent)
{
    return testScreenAt(QStringLiteral("an item"), percent, [](FrmTest& screen) {
        screen.show();
        click(&screen, "Command1");
    });
}

// The test screen as it opens for the second subject of a working period: made afresh and put
// in its start state after the first screen closed. The instruction and the blank question
// have their places over each other, and the subject panel reaches over the instruction's top.
Entry laterIntroduction(int percent)
{
    return testScreenAt(QStringLiteral("later introduction"), percent,
                        [](FrmTest& screen) {
                            // The reset comes before show, so the screen is first drawn in its
                            // start state.
                            screen.resetToStart();
                            screen.show();
                        },
                        {QStringLiteral("FrmTest/SkinLabel4: overlaps"),
                         QStringLiteral("FrmTest/SkinLbl5: overlaps")});
}

// The next modal window that the action opens (after the boxes answered by first): visited,
// then closed.
void visitModal(const Visitor& visit, const std::function<void()>& opening,
                const std::function<void(ModalDriver&)>& first = {})
{
    ModalDriver driver;
    // Whatever first queues comes before the visiting step, and everything is queued before
    // opening() runs.
    if (first)
        first(driver);
    driver.then([&visit](QWidget* modal) {
        visit(modal);
        // A dialog is rejected so it ends as cancelled; any other window is just closed.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    opening();
}

Entry notice(const QString& name, const std::function<void(QWidget* owner)>& show)
{
    return {name, [show](const Visitor& visit) {
                Frm1 window;
                window.show();
                // Capturing by reference holds because visitModal runs the lambda before window
                // goes out of scope.
                visitModal(visit, [&] { show(&window); });
            }};
}

} // namespace

void seed()
{
    Fixture::enrol({.code = seededCode,
                    .firstName = QStringLiteral("عبدالحسین"),
                    .familyName = QStringLiteral("شهرستانی‌نژاد"),
                    .answers = QStringLiteral("101010101010101"),
                    .score = QStringLiteral("7")});
    // These fifteen answers end in two spaces, giving two unanswered items. The scoring entries
    // rely on these for "two unanswered items".
    Fixture::enrol({.code = QStringLiteral("B2002"),
                    .firstName = QStringLiteral("مریم"),
                    .familyName = QStringLiteral("کریمی"),
                    .group = QStringLiteral("B"),
                    .answers = QStringLiteral("1111111111111  "),
                    .score = QStringLiteral("13")});
}

const QList<Entry>& entries()
{
    // This function-local static is built once, on the first call. The indices that the row adders
    // record therefore still name the same entries in runRow.
    static const QList<Entry> all{
        mainWindow(QStringLiteral("main window"), [](Frm1&) {}),
        mainWindow(QStringLiteral("enrolment panel"), [](Frm1& w) { click(&w, "Command1"); }),
        mainWindow(QStringLiteral("settings menu"), [](Frm1& w) { w.settingsMenu()->open(); }),
        mainWindow(QStringLiteral("clinic panel"),
                   [](Frm1& w) {
                       w.settingsMenu()->open();
                       w.clinicPanel()->open();
                   }),
        // The theme panel's place runs over the banner and the help strip; it is opaque there.
        mainWindow(QStringLiteral("theme panel"),
                   [](Frm1& w) {
                       w.settingsMenu()->open();
                       w.themePanel()->open();
                   },
                   {QStringLiteral("Frm1/Picture1: overlaps Frm1/Frame6")}),
        mainWindow(QStringLiteral("server panel"),
                   [](Frm1& w) {
                       w.settingsMenu()->open();
                       w.serverPanel()->open();
                   }),
        mainWindow(QStringLiteral("text size panel"),
                   [](Frm1& w) {
                       w.settingsMenu()->open();
                       w.textSizePanel()->open();
                   }),
        standalone<FrmTest>(QStringLiteral("test screen")),
        itemAtTextSize(100),
        {QStringLiteral("test screen, text 200%"),
         [](const Visitor& visit) {
             FrmTest screen;
             screen.show();
             visit(&screen);
         },
         {},
         200},
        laterIntroduction(100),
        laterIntroduction(200),
        itemAtTextSize(125),
        itemAtTextSize(150),
        itemAtTextSize(200),
        standalone<FrmkLID>(QStringLiteral("scoring screen")),
        // A long band text, and two unanswered items.
        {QStringLiteral("scoring screen, a result"),
         [](const Visitor& visit) {
             FrmkLID screen;
             screen.show();
             ModalDriver driver;
             // The search box that Command1 opens is answered with B2002 before the click, so the
             // screen is visited showing that subject's result.
             driver.input(QStringLiteral("B2002")).box();
             click(&screen, "Command1");
             visit(&screen);
         }},
        {QStringLiteral("scoring search box"),
         [](const Visitor& visit) {
             FrmkLID screen;
             screen.show();
             // Here the search box itself is the window visited.
             visitModal(visit, [&] { click(&screen, "Command1"); });
         }},
        {QStringLiteral("scoring screen, unanswered items"),
         [](const Visitor& visit) {
             FrmkLID screen;
             screen.show();
             // B2002 answers the search box, and the next modal window opened is the one visited.
             visitModal(
                 visit, [&] { click(&screen, "Command1"); },
                 [](ModalDriver& driver) { driver.input(QStringLiteral("B2002")); });
         }},
        standalone<FrmCode>(QStringLiteral("code finder")),
        // These open from the code finder, and take its theme.
        fromCodeFinder<FrmHistory>(QStringLiteral("subject history"),
                                   [](FrmHistory& s) { s.showSubject(seededCode); }),
        fromCodeFinder<FrmGroupPicture>(QStringLiteral("group picture"),
                                        [](FrmGroupPicture& s) { s.showGroup(QString()); }),
        fromCodeFinder<FrmRegistryTrail>(QStringLiteral("registry trail"),
                                         [](FrmRegistryTrail& s) { s.showTrail(); }),
        {QStringLiteral("export choices"),
         [](const Visitor& visit) {
             FrmCode owner;
             owner.show();
             ExportDialog dialog(QStringLiteral("A"), &owner);
             dialog.show();
             visit(&dialog);
         }},
        standalone<Frmbackup>(QStringLiteral("backup screen")),
        standalone<exitpro>(QStringLiteral("exit prompt")),
        standalone<FrmScales>(QStringLiteral("scales screen")),
        standalone<Frmskin>(QStringLiteral("theme applied")),
        // The credit line assembles from letters spread far apart and the lines scroll upwards
        // through each other.
        {QStringLiteral("about"),
         [](const Visitor& visit) {
             About screen;
             screen.show();
             visit(&screen);
         },
         {QStringLiteral("About/Text1:"), QStringLiteral("About/Label")}},
        notice(QStringLiteral("timed notice"),
               [](QWidget* owner) { TimedMessage(owner, NoticeText::NoSuchSubject); }),
        notice(QStringLiteral("error box"),
               [](QWidget* owner) { Notice::warn(owner, NoticeText::CodeMissing); }),
        notice(QStringLiteral("question box"),
               [](QWidget* owner) {
                   Notice::ask(owner, QMessageBox::Question, QStringLiteral("Warnnig"),
                               NoticeText::NotANumber, QMessageBox::Yes | QMessageBox::No);
               }),
    };
    return all;
}

std::unique_ptr<TestHome> seededHome()
{
    // Theme files are installed and the subjects enrolled once the home exists. The home is
    // returned so its lifetime spans the test.
    auto home = std::make_unique<TestHome>();
    ThemeFiles::installMissing(home->path());
    seed();
    return home;
}

void addRowsForEveryTheme()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<int>("entry");
    // Themes 1 to 11 are each paired with every entry, giving rows named like "theme 3, about".
    for (int theme = 1; theme <= 11; ++theme) {
        for (int i = 0; i < entries().size(); ++i)
            QTest::addRow("theme %d, %s", theme, qPrintable(entries()[i].name)) << theme << i;
    }
}

void addRowsForEveryEntry()
{
    QTest::addColumn<int>("entry");
    for (int i = 0; i < entries().size(); ++i)
        QTest::addRow("%s", qPrintable(entries()[i].name)) << i;
}

void runRow(int theme, int entry, const std::function<void(QWidget*, const Entry&)>& visit)
{
    // Both settings are written before the entry builds its window, so the window is made under
    // that theme and text size.
    Fixture::setSetting(QStringLiteral("TH"), QString::number(theme));
    const Entry& shown = entries().at(entry);
    Fixture::setSetting(QStringLiteral("TextSize"), QString::number(shown.textSize));
    shown.run([&](QWidget* window) { visit(window, shown); });
}

} // namespace ScreenCatalogue
