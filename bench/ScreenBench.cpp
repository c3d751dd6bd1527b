/*
 * Drives the application's screens through their named widgets and times each operator action into
 * series keyed by action name. run creates one main window and then calls the stages in a fixed
 * order, since some stages add rows that others count. Timing goes through repeat, which runs a
 * warm-up first and drops it, or record, which also adds the database syncs made during the
 * action. Modal screens and message boxes are handled by a ModalDriver prepared before the click
 * that opens them. Subjects for the stages come from separate quarters of the generated table
 * through subjectFor.
 */
#include "ScreenBench.h"

#include "ActionNames.h"
#include "SubjectGenerator.h"
#include "SyncCounter.h"
#include "app/Frm1.h"
#include "data/Columns.h"
#include "data/LatestResults.h"
#include "data/RecordSet.h"
#include "lookup/FrmCode.h"
#include "questionnaire/Questionnaires.h"
#include "report/PrintResultReport.h"
#include "scoring/FrmkLID.h"
#include "support/TestSupport.h"
#include "testscreen/FrmTest.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QTextStream>

namespace {

// These are counts of kept repetitions; repeat runs each one reps + 1 times.
constexpr int WindowReps = 15;
constexpr int HideReps = 200;
constexpr int SaveReps = 30;
constexpr int RunReps = 15;
constexpr int SearchReps = 30;
constexpr int FinderReps = 10;
// Names typed per selector on each code finder open; across the ten kept opens that is 30 names
// per selector.
constexpr int NamesPerOpen = 3;
constexpr int ReportReps = 5;
constexpr int ShownReps = 10;
constexpr int BackSteps = 5;
constexpr int GroupPrintReps = 3;

void note(const QString& text)
{
    QTextStream(stderr) << "  " << text << Qt::endl;
}

// Lets the screen handle what the last action posted, its repaint included.
void settle()
{
    QApplication::processEvents();
}

// Serves both as the PaintProbe filter and as the test for which modal the driver was handed.
template <typename Screen> bool isScreen(QObject* object)
{
    return qobject_cast<Screen*>(object) != nullptr;
}

template <typename T> T* child(QWidget* parent, const char* name)
{
    // A null parent gives null instead of a lookup.
    return parent ? parent->findChild<T*>(QString::fromLatin1(name)) : nullptr;
}

void click(QWidget* parent, const char* name)
{
    if (auto* button = child<QAbstractButton>(parent, name))
        button->click();
    settle();
}

// Opens a modal screen from the menu, after the modal steps already given to driver, and
// returns the milliseconds until it was shown (negative when it was not). session runs on
// the shown screen, then exitButton closes it.
template <typename Screen>
double openScreen(QAbstractButton* menu, ModalDriver& driver, const char* exitButton,
                  const std::function<void(QWidget*)>& session)
{
    // The probe starts just before the menu click, so the shown time is measured from the click.
    PaintProbe probe(&isScreen<Screen>);
    double shown = -1.0;
    // The driver step ignores any modal that is not Screen. On the right one it takes the shown
    // time, runs the session and clicks the exit button, which closes the modal.
    driver.then([&](QWidget* screen) {
        if (!isScreen<Screen>(screen))
            return;
        shown = probe.waitShownMs();
        session(screen);
        click(screen, exitButton);
    });
    probe.start();
    menu->click();
    settle();
    // If the driver did not finish its steps, the time becomes -1, which repeat treats as a failed
    // repetition.
    return driver.done() ? shown : -1.0;
}

} // namespace

ScreenBench::ScreenBench(int subjects) : subjects_(subjects) {}

ScreenBench::~ScreenBench()
{
    // window_ is created in run; deleting a null pointer is harmless if run never ran.
    delete window_;
}

QList<Series> ScreenBench::run()
{
    // These timings are taken before the working window exists, each with its own fresh Frm1.
    mainWindowShown();
    window_ = new Frm1;
    window_->show();
    settle();
    hidePanels();
    groupReport(); // before enrolment adds rows to Print1
    enrolmentSave();
    duplicateRefusal();
    runTestAndNext();
    scoringShown();
    scoringSearch();
    codeFinder();
    groupPrint();
    return series_;
}

// Finds a series by action name or appends an empty one. A later append may move the list's
// elements, so callers look the series up again on each use instead of holding the reference.
Series& ScreenBench::series(const QString& action)
{
    for (Series& existing : series_) {
        if (existing.action == action)
            return existing;
    }
    series_.append({action, {}});
    return series_.last();
}

void ScreenBench::record(const QString& action, bool recorded, const std::function<void()>& fn)
{
    // fn always runs even when not recorded, so warm-up runs change the same state as kept ones.
    const qint64 syncsBefore = SyncCounter::syncs();
    const double ms = timeMs(fn);
    if (!recorded)
        return;
    series(action).ms << ms;
    series(action).syncs += SyncCounter::syncs() - syncsBefore;
}

QAbstractButton* ScreenBench::menuButton(const char* name) const
{
    return child<QAbstractButton>(window_, name);
}

void ScreenBench::repeat(const QString& action, int reps,
                         const std::function<double(int rep)>& once)
{
    // rep runs from 0 to reps inclusive, and run 0 is never kept. For example, WindowReps 15 gives
    // 16 runs and 15 times.
    for (int rep = 0; rep <= reps; ++rep) {
        const qint64 syncsBefore = SyncCounter::syncs();
        const double ms = once(rep);
        // A negative result clears the times gathered so far for the action and ends the
        // repetitions.
        if (ms < 0) {
            note(QStringLiteral("%1: failed at repetition %2; dropped").arg(action).arg(rep));
            series(action).ms.clear();
            return;
        }
        if (rep > 0) {
            series(action).ms << ms;
            series(action).syncs += SyncCounter::syncs() - syncsBefore;
        }
    }
}

// Subjects are taken from across the whole table, each purpose from its own stretch, so one
// action's writes never change what another expects.
int ScreenBench::subjectFor(int purpose, int rep) const
{
    // Worked example with 10,000 subjects: stretch is 2,500, and purpose 1 with rep 3 gives 2,500
    // + 23,757 % 2,480 = 2,500 + 1,437 = 3,937. The offset always stays below stretch - 20, and
    // std::max keeps the modulus at least 1 for small tables.
    const int stretch = subjects_ / 4;
    int index = purpose * stretch + (rep * 7919) % std::max(1, stretch - 20);
    // The scan moves forward without a bound until it reaches a subject that has taken the test.
    while (!SubjectGenerator::hasTakenTest(index))
        ++index;
    return index;
}

void ScreenBench::mainWindowShown()
{
    PaintProbe probe(&isScreen<Frm1>);
    // rep is ignored; each call builds, shows and deletes its own window.
    const auto once = [&probe](int) {
        probe.start();
        auto* window = new Frm1;
        window->show();
        const double ms = probe.waitShownMs();
        delete window;
        return ms;
    };
    // The very first window is timed on its own as FirstWindow, before repeat adds its warm-up and
    // kept runs.
    series(ActionName::FirstWindow).ms << once(0);
    repeat(ActionName::Window, WindowReps, once);
}

void ScreenBench::hidePanels()
{
    repeat(ActionName::HidePanels, HideReps, [this](int) {
        return timeMs([this] {
            window_->HidePanels();
            settle();
        });
    });
}

// Opens the enrolment panel and fills every entry.
void ScreenBench::fillEnrolment(const QString& code, int rep)
{
    // Command1 opens the panel, so the entries exist before they are filled.
    click(window_, "Command1");
    child<QLineEdit>(window_, "Text11")->setText(code);
    child<QLineEdit>(window_, "Text6")->setText(SubjectGenerator::firstNameOf(rep));
    child<QLineEdit>(window_, "Text4")->setText(QStringLiteral("بهرامی"));
    child<QLineEdit>(window_, "Text5")->setText(QStringLiteral("71"));
    child<QLineEdit>(window_, "Text7")->setText(QStringLiteral("دیپلم"));
    // rep % 2 alternates between the first two choices in all three combos.
    for (const char* combo : {"Combo1", "Combo2", "Combo3"})
        child<QComboBox>(window_, combo)->setCurrentIndex(rep % 2);
}

void ScreenBench::enrolmentSave()
{
    repeat(ActionName::EnrolmentSave, SaveReps, [this](int rep) {
        // Each code enrol-N is new, from enrol-0 to enrol-30. Any message box after Save counts as
        // a refusal and fails the run.
        fillEnrolment(QStringLiteral("enrol-%1").arg(rep), rep);
        ModalDriver refusal;
        refusal.notice();
        const double ms = timeMs([this] { click(window_, "Command8"); });
        if (!refusal.boxes().isEmpty()) {
            note(QStringLiteral("enrolment Save refused: ") + refusal.lastText());
            return -1.0;
        }
        return ms;
    });
}

// Save with the code of a subject already enrolled: the check finds it and says so.
void ScreenBench::duplicateRefusal()
{
    repeat(ActionName::Duplicate, SaveReps, [this](int rep) {
        // Stretch 2 holds subjects already enrolled. The run succeeds only if the driver met and
        // acknowledged the refusal notice.
        fillEnrolment(SubjectGenerator::codeOf(subjectFor(2, rep)), rep);
        ModalDriver refusal;
        refusal.notice();
        const double ms = timeMs([this] { click(window_, "Command8"); });
        if (!refusal.done()) {
            note(QStringLiteral("duplicate code: no refusal"));
            return -1.0;
        }
        return ms;
    });
}

void ScreenBench::runTestAndNext()
{
    repeat(ActionName::RunTest, RunReps, [&](int rep) {
        // Test runs take subjects from stretch 0.
        const int subject = subjectFor(0, rep);
        ModalDriver driver;
        driver.input(SubjectGenerator::codeOf(subject));
        return openScreen<FrmTest>(
            menuButton("Command2"), driver, "Command5",
            [&](QWidget* screen) { answerAndStep(screen, subject, rep > 0); });
    });
}

// Start, then for items 1 to 14: the answer opposite to the stored one (so that Next always
// writes), and Next, timed.
void ScreenBench::answerAndStep(QWidget* testScreen, int subject, bool recorded)
{
    click(testScreen, "Command1");
    // stored holds one character per item. The chosen answer is Yes exactly when the stored one is
    // not Yes, so every answer flips.
    const QString stored = SubjectGenerator::answersOf(subject);
    // The loop covers items 1 to itemCount - 1 and leaves the last one to lastItemAndBack.
    for (int item = 1; item < Questionnaires::standard().itemCount(); ++item) {
        const bool yes = stored.mid(item - 1, 1) != Questionnaire::Yes;
        click(testScreen, yes ? "Option1" : "Option2");
        record(ActionName::Next, recorded, [testScreen] { click(testScreen, "CmdNext"); });
    }
    lastItemAndBack(testScreen, recorded);
}

// On the last item: an answer changed, Next (it stores and says the test is over), then a few
// steps Back, each after changing the answer so that every step stores it.
void ScreenBench::lastItemAndBack(QWidget* testScreen, bool recorded)
{
    const auto changeAnswer = [testScreen] {
        // This flips whichever of the two options is checked, so each following Next or Back
        // stores a changed answer.
        const bool yes = child<QRadioButton>(testScreen, "Option1")->isChecked();
        click(testScreen, yes ? "Option2" : "Option1");
    };
    changeAnswer();
    ModalDriver end;
    end.notice();
    record(ActionName::LastItem, recorded, [testScreen] { click(testScreen, "CmdNext"); });
    // A missing notice is noted but does not fail the run; the time stays recorded.
    if (!end.done())
        note(QStringLiteral("last item: no notice"));
    for (int step = 0; step < BackSteps; ++step) {
        changeAnswer();
        record(ActionName::Back, recorded, [testScreen] { click(testScreen, "CmdBack"); });
    }
}

void ScreenBench::scoringShown()
{
    repeat(ActionName::ScoringShown, ShownReps, [this](int) {
        ModalDriver driver;
        // With an empty session this measures only opening to first paint, followed by the close.
        return openScreen<FrmkLID>(menuButton("Command3"), driver, "Command4", [](QWidget*) {});
    });
}

void ScreenBench::scoringSearch()
{
    // One open of the scoring screen holds every search repetition, so its opening time is not
    // kept.
    ModalDriver driver;
    openScreen<FrmkLID>(menuButton("Command3"), driver, "Command4",
                        [this](QWidget* screen) { searchSubjects(screen); });
}

void ScreenBench::searchSubjects(QWidget* scoringScreen)
{
    // Txt6 is the field whose text must equal the subject's generated score after a search.
    auto* score = child<QLineEdit>(scoringScreen, "Txt6");
    repeat(ActionName::Search, SearchReps, [&](int rep) {
        const int subject = subjectFor(1, rep);
        ModalDriver input;
        input.input(SubjectGenerator::codeOf(subject));
        // The click opens an input box that the driver fills with the subject's code. Success
        // needs the box to have been handled and the score to match.
        const double ms = timeMs([scoringScreen] { click(scoringScreen, "Command1"); });
        const QString expected = QString::number(SubjectGenerator::scoreOf(subject));
        if (!input.done() || score->text() != expected) {
            note(QStringLiteral("scoring search: score %1, expected %2")
                     .arg(score->text(), expected));
            return -1.0;
        }
        return ms;
    });
}

void ScreenBench::codeFinder()
{
    // repeat keeps the time until the finder is painted. The keystroke and group series inside the
    // session are recorded only after the first open.
    repeat(ActionName::Finder, FinderReps, [&](int rep) {
        ModalDriver driver;
        return openScreen<FrmCode>(menuButton("Command4"), driver, "Command6",
                                   [&](QWidget* screen) {
                                       const bool recorded = rep > 0;
                                       typeNames(screen, "DataCombo6", ActionName::Keystroke,
                                                 &SubjectGenerator::firstNameOf, recorded);
                                       typeNames(screen, "DataCombo1", ActionName::FamilyKeystroke,
                                                 &SubjectGenerator::familyNameOf, recorded);
                                       chooseGroups(screen, recorded);
                                   });
    });
}

// Types whole names into a name selector, timing every keystroke (each one filters the grid).
void ScreenBench::typeNames(QWidget* codeFinder, const char* selectorName, const QString& action,
                            const std::function<QString(int)>& nameOf, bool recorded)
{
    auto* selector = child<QComboBox>(codeFinder, selectorName);
    if (!selector || !selector->lineEdit())
        return;
    for (int name = 0; name < NamesPerOpen; ++name) {
        selector->lineEdit()->clear();
        settle();
        // namesTyped_ counts across every call and both selectors, so each typed name comes from a
        // different generated index.
        const QString text = nameOf(namesTyped_++);
        for (const QChar key : text) {
            // Each keystroke is timed on its own, with the filtering it triggers settled inside
            // the timing.
            record(action, recorded, [&] {
                typeText(selector->lineEdit(), QString(key));
                settle();
            });
        }
    }
}

// Chooses every group in turn in the group selector (each choice filters the grid).
void ScreenBench::chooseGroups(QWidget* codeFinder, bool recorded)
{
    auto* groups = child<QComboBox>(codeFinder, "Combo3");
    // A missing selector ends the loop at once; otherwise every index is chosen in order.
    for (int index = 0; groups && index < groups->count(); ++index) {
        record(ActionName::GroupChosen, recorded, [&] {
            groups->setCurrentIndex(index);
            settle();
        });
    }
}

// The report of one group of 1,000 subjects; below 7,000 subjects no group is that large and
// the whole table (1,000 rows at the small size) is printed instead.
void ScreenBench::groupReport()
{
    // expected comes from the same filter, or from the whole table, so the printed line count must
    // match it exactly.
    RecordSet rows(Database::File::Subjects, TableName::Results);
    if (SubjectGenerator::hasReportGroup(subjects_))
        rows.setFilter(SubjectColumn::Group, SubjectGenerator::reportGroup());
    else
        rows.refresh();
    const int expected = rows.recordCount();
    repeat(ActionName::Report, ReportReps, [&](int) {
        ModalDriver whereItIs;
        // The driver closes the message that says where the PDF went, and that message's text goes
        // into the failure note.
        whereItIs.box();
        ReportOutcome outcome;
        const double ms = timeMs([&] {
            // With a filter the report prints one group's results; otherwise it prints all
            // results.
            outcome = PrintResultReport(window_, Questionnaires::standard(),
                                        rows.hasFilter() ? ResultRows::ofGroup(rows.filterValue())
                                                         : ResultRows::all());
        });
        // The PDF is removed after every run so that files do not accumulate.
        QFile::remove(outcome.pdfPath);
        if (!outcome.printed || outcome.lines != expected) {
            note(QStringLiteral("group report: %1 of %2 lines printed; %3")
                     .arg(outcome.lines)
                     .arg(expected)
                     .arg(whereItIs.lastText()));
            return -1.0;
        }
        return ms;
    });
}

// The code finder's Print of a real group (about a sixth of the registry), as the operator
// meets it: group chosen, Print, until the notice that says where the PDF is. The longest
// time the event loop waited during it is kept beside it.
void ScreenBench::groupPrint()
{
    RecordSet rows(Database::File::Subjects, QStringLiteral("Print1"));
    rows.setFilter(QStringLiteral("Group"), SubjectGenerator::RealGroup);
    // This stores the group's row count in Print1 beside the print timing.
    groupPrintRows_ = rows.recordCount();
    repeat(ActionName::GroupPrint, GroupPrintReps, [&](int rep) {
        ModalDriver driver;
        // ms stays -1 if the session never ran, which repeat counts as a failure.
        double ms = -1.0;
        openScreen<FrmCode>(menuButton("Command4"), driver, "Command6",
                            [&](QWidget* screen) { ms = printGroup(screen, rep > 0); });
        return ms;
    });
}

double ScreenBench::printGroup(QWidget* codeFinder, bool recorded)
{
    auto* groups = child<QComboBox>(codeFinder, "Combo3");
    // findText returns -1 if the group is absent, and setting index -1 clears the selection.
    groups->setCurrentIndex(groups->findText(SubjectGenerator::RealGroup));
    settle();
    ModalDriver whereItIs;
    whereItIs.box();
    // gap is created just before the Print click, so the longest event-loop wait is taken over
    // that click.
    EventLoopGap gap;
    const double ms = timeMs([codeFinder] { click(codeFinder, "Command1"); });
    const double longestGap = gap.longestMs();
    // The Reports folder is removed after each Print.
    QDir(QStringLiteral("Reports")).removeRecursively();
    // Only an information box counts as success; a box with any other icon fails the run.
    if (!whereItIs.done() || whereItIs.boxes().first().icon != QMessageBox::Information) {
        note(QStringLiteral("code finder Print: ") + whereItIs.lastText());
        return -1.0;
    }
    // The gap is kept only for recorded runs, as one value per run in the PrintGap series.
    if (recorded)
        series(ActionName::PrintGap).ms << longestGap;
    return ms;
}
