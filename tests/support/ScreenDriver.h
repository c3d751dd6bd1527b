#pragma once

// Drives the real screens the way an operator does: enrol a subject on the main window's
// panel, answer the fifteen items on the test screen, score on the scoring screen. Each step
// returns whether the interface confirmed it (no refusal, the screen closed as expected).

#include "support/TestSupport.h"

#include <QList>
#include <QMessageBox>
#include <QString>

#include <functional>

class Frm1;
class QWidget;

namespace ScreenDriver {

struct Enrolment
{
    QString code;
    QString firstName = QStringLiteral("علی");
    QString familyName = QStringLiteral("رضایی");
    QString age = QStringLiteral("72");
    QString education = QStringLiteral("دیپلم");
    int gender = 0;  // index in the gender list
    int marital = 1; // index in the marital-status list
    int group = 0;   // index in the group list ("A" … "G")
};

// Called before each operator step (a click, a typed box); the crash test counts these.
void setStepHook(std::function<void()> hook);

// Opens the enrolment panel and fills in its entries (Save is not pressed); the panel.
QWidget* fillEnrolment(Frm1& window, const Enrolment& subject);
// refusal, when given, receives the text of the box that refused the enrolment.
bool enrol(Frm1& window, const Enrolment& subject, QString* refusal = nullptr);
// On an open test screen: starts and answers the fifteen items (Save is not pressed); answers:
// fifteen characters '1' (yes) or '0' (no).
void answerItems(QWidget* screen, const QString& answers);
// answers: fifteen characters '1' (yes) or '0' (no).
bool answerTest(Frm1& window, const QString& code, const QString& answers);
// Opens the test screen of a subject whose answers are complete, starts a retest (confirming
// its question) and saves the new answers as a new administration.
bool retest(Frm1& window, const QString& code, const QString& answers);
// Searches the subject on the scoring screen; the score shown afterwards, or -1.
int score(Frm1& window, const QString& code);
// On the backup screen: puts path into the path box, presses the button and answers the boxes
// that follow in order; returns what they said (nothing when fewer boxes came than expected).
QList<ModalDriver::Box> backupScreen(QWidget& screen, const char* pathBox, const QString& path,
                                     const char* button,
                                     const QList<QMessageBox::StandardButton>& answers);

} // namespace ScreenDriver
