/*
 * Drives the main window and the screens it opens the way an operator would: it finds each control
 * by object name, types into line edits, picks combo entries and clicks buttons. Each of these
 * actions first calls the optional step hook. A screen that opens modally blocks inside the click
 * that opened it, so a ModalDriver is filled with its steps before that click. Those steps answer
 * the code prompt, run an action on the opened screen and record any message boxes. The public
 * calls report success as a boolean, the shown score, or the boxes that were recorded.
 */
#include "support/ScreenDriver.h"

#include "app/Frm1.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace ScreenDriver {

namespace {

std::function<void()> stepHook;

void step()
{
    if (stepHook)
        stepHook();
}

// A missing control ends the whole test run through qFatal rather than returning null, so callers
// use the result without checking it.
template <typename T> T* child(QWidget* parent, const char* name)
{
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("control %s not found on %s", name, qPrintable(parent->objectName()));
    return found;
}

void click(QWidget* parent, const char* name)
{
    step();
    child<QAbstractButton>(parent, name)->click();
}

void fill(QWidget* parent, const char* name, const QString& text)
{
    step();
    child<QLineEdit>(parent, name)->setText(text);
}

void choose(QWidget* parent, const char* name, int index)
{
    step();
    auto* combo = child<QComboBox>(parent, name);
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt emits only for user interaction;
    // emitting it makes the screen react as it would to an operator's choice.
    emit combo->activated(index);
}

} // namespace

void setStepHook(std::function<void()> hook)
{
    stepHook = std::move(hook);
}

QWidget* fillEnrolment(Frm1& window, const Enrolment& s)
{
    click(&window, "Command1");
    QWidget* panel = child<QWidget>(&window, "Frame10");
    fill(panel, "Text11", s.code);
    fill(panel, "Text6", s.firstName);
    fill(panel, "Text4", s.familyName);
    fill(panel, "Text5", s.age);
    choose(panel, "Combo1", s.marital);
    choose(panel, "Combo2", s.gender);
    choose(panel, "Combo3", s.group);
    fill(panel, "Text7", s.education);
    return panel;
}

bool enrol(Frm1& window, const Enrolment& s, QString* refusal)
{
    // The box step presses the default button of any message box. Enrolment counts as accepted
    // only if no box was recorded and the panel is hidden after Save.
    ModalDriver refusals; // no box may appear: any box is a refusal
    refusals.box();
    QWidget* panel = fillEnrolment(window, s);
    click(panel, "Command8");
    if (refusal)
        *refusal = refusals.lastText();
    return refusals.boxes().isEmpty() && !panel->isVisible();
}

void answerItems(QWidget* screen, const QString& answers)
{
    click(screen, "Command1");
    // answers needs at least fifteen characters; any character other than '1' selects Option2.
    // Next is pressed after each item except the fifteenth.
    for (int item = 1; item <= 15; ++item) {
        click(screen, answers.at(item - 1) == QLatin1Char('1') ? "Option1" : "Option2");
        if (item < 15)
            click(screen, "CmdNext");
    }
}

namespace {

// The test screen of the subject: a retest started first when asked, then the fifteen answers
// and the save.
bool putTest(Frm1& window, const QString& code, const QString& answers, bool asRetest)
{
    bool saved = false;
    // A plain test counts as started at once, so only a refused retest question can fail on this
    // flag.
    bool started = !asRetest;
    ModalDriver driver;
    // The steps are served in order: first the code prompt that Command2 opens, then the test
    // screen that opens after it.
    driver.input(code).then([&](QWidget* screen) {
        if (asRetest) {
            ModalDriver question;
            question.box(QMessageBox::Yes);
            click(screen, "CmdRetest");
            // done() is false when the confirmation box never appeared, and then no answers are
            // given.
            started = question.done();
            if (!started)
                return;
        }
        answerItems(screen, answers);
        click(screen, "Command5");
        saved = !screen->isVisible();
    });
    // This click blocks until the modal screens close; the queued driver steps serve them from
    // timer callbacks in the meantime.
    click(&window, "Command2");
    return driver.done() && started && saved;
}

} // namespace

bool answerTest(Frm1& window, const QString& code, const QString& answers)
{
    return putTest(window, code, answers, false);
}

bool retest(Frm1& window, const QString& code, const QString& answers)
{
    return putTest(window, code, answers, true);
}

int score(Frm1& window, const QString& code)
{
    int shown = -1;
    ModalDriver driver;
    // The scoring screen opens before any prompt, so it gets the first step. Its Command1 click
    // then opens the code prompt, which is served by the second step.
    driver
        .then([&](QWidget* screen) {
            click(screen, "Command1");
            bool ok = false;
            const int value = child<QLineEdit>(screen, "Txt6")->text().toInt(&ok);
            // An empty or non-numeric score box yields -1, the same value as a failed run.
            shown = ok ? value : -1;
            click(screen, "Command4");
        })
        .input(code);
    click(&window, "Command3");
    return driver.done() ? shown : -1;
}

QList<ModalDriver::Box> backupScreen(QWidget& screen, const char* pathBox, const QString& path,
                                     const char* button,
                                     const QList<QMessageBox::StandardButton>& answers)
{
    child<QLineEdit>(&screen, pathBox)->setText(path);
    ModalDriver driver;
    for (QMessageBox::StandardButton answer : answers)
        driver.box(answer);
    QTest::mouseClick(child<QAbstractButton>(&screen, button), Qt::LeftButton);
    // The recorded boxes are returned only if every queued answer found its box; otherwise the
    // list is empty.
    return driver.done() ? driver.boxes() : QList<ModalDriver::Box>();
}

} // namespace ScreenDriver
