// Enrols subjects, answers their items, retests them, corrects the retest's answers, signs the
// result on the history screen (a clinician signed in for it, with the password entered again)
// and scores them, round after round,
// through the real screens; every few rounds it makes a backup on the backup screen and later
// restores it there, while checkpoints of the write-ahead log run at every pause. Each action the
// interface confirmed is written to the log (and synced) before the next begins ("restoring NAME"
// just before a restore is asked for); a dot on standard output marks every operator step. The
// crash-safety test kills this process at random steps and checks what survived.
//
// Usage: helper_crashloop PROGRAM_FOLDER LOG_FILE SEED

#include "app/Frm1.h"
#include "backup/Frmbackup.h"
#include "data/Accounts.h"
#include "data/IdleCheckpoint.h"
#include "history/FrmHistory.h"
#include "questionnaire/Questionnaires.h"
#include "support/ScreenDriver.h"
#include "support/TestSupport.h"
#include "ui/ApplicationEnd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

class ConfirmedLog
{
  public:
    explicit ConfirmedLog(const QString& path) : file_(path)
    {
        if (!file_.open(QIODevice::Append | QIODevice::Text))
            qFatal("cannot open log %s", qPrintable(path));
    }
    void confirm(const QString& line)
    {
        file_.write(line.toUtf8() + '\n');
        file_.flush();
        ::fsync(file_.handle());
    }

  private:
    QFile file_;
};

QString randomAnswers(QRandomGenerator& random)
{
    QString answers;
    for (int i = 0; i < 15; ++i)
        answers += random.bounded(2) ? QLatin1Char('1') : QLatin1Char('0');
    return answers;
}

void step()
{
    std::fputc('.', stdout);
    std::fflush(stdout);
}

// Fills the path box of one row of the backup screen and presses its button, answering the
// boxes as an operator does; true when the last box says what success says.
bool onBackupScreen(const char* pathBox, const QString& path, const char* button,
                    const QList<QMessageBox::StandardButton>& answers, const QString& success)
{
    Frmbackup screen;
    screen.show();
    step();
    screen.findChild<QLineEdit*>(QString::fromLatin1(pathBox))->setText(path);
    ModalDriver driver;
    for (QMessageBox::StandardButton answer : answers)
        driver.box(answer);
    step();
    // The copy lets the event loop run between blocks (the progress bar shows meanwhile): a
    // dot for each, so that kills land inside the copies of a backup or a restore too.
    auto* bar = screen.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [bar] {
        if (bar->isVisible())
            step();
    });
    ticks.start(0);
    screen.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    ticks.stop();
    const bool confirmed = driver.done() && driver.lastText() == success;
    ApplicationEnd::reset(); // the screen ended the application; the worker goes on
    return confirmed;
}

const QString Signer = QStringLiteral("dr");
const QString SignerPassword = QStringLiteral("گذرواژه امضا");

// The people the worker signs as: made once (a kill while they are made leaves each whole or
// absent; a later start makes what is missing).
void makeSigner()
{
    Accounts::add(QStringLiteral("admin"), Accounts::Role::Admin, QStringLiteral("admin"));
    Accounts::add(Signer, Accounts::Role::Clinician, SignerPassword);
}

// Signs the subject's latest result on its history screen as the clinician, signed in for it
// and out after; true when the screen said it was signed.
bool signLatest(const QString& code)
{
    step();
    if (Accounts::signIn(Signer, SignerPassword).result != Accounts::Attempt::Result::Accepted)
        return false;
    FrmHistory history(Questionnaires::standard());
    bool confirmed = false;
    if (history.showSubject(code)) {
        history.show();
        step();
        auto* table = history.findChild<QTableWidget*>(QStringLiteral("AdministrationTable"));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(table->rowCount() - 1, 0)).center());
        ModalDriver driver;
        driver.input(SignerPassword).box();
        step();
        history.findChild<QPushButton*>(QStringLiteral("CmdSign"))->click();
        confirmed = driver.done() && driver.lastText() == QStringLiteral("نتیجه امضا شد.");
    }
    Accounts::signOut();
    return confirmed;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 4)
        return 2;
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));
    ConfirmedLog log(QString::fromLocal8Bit(argv[2]));
    const QString seed = QString::fromLatin1(argv[3]);
    QRandomGenerator random(seed.toUInt());
    ApplicationEnd::setQuitsEventLoop(false);
    // The log is carried into the file at the first idle turn after a few commits, and inside a
    // commit soon after: checkpoints run all the time, so that kills can fall inside them too.
    IdleCheckpoint::setPolicy({.idlePages = 8, .idleDelayMs = 0, .limitPages = 64});
    ScreenDriver::setStepHook(step);
    QDir().mkpath(QStringLiteral("backups"));
    QString lastBackup;

    makeSigner();
    Frm1 window;
    if (window.startRefused())
        return 3;
    window.show();
    for (int round = 0;; ++round) {
        const QString code = QStringLiteral("C%1-%2").arg(seed).arg(round);
        ScreenDriver::Enrolment subject{.code = code};
        subject.group = static_cast<int>(random.bounded(7));
        if (!ScreenDriver::enrol(window, subject))
            return 4;
        log.confirm(QStringLiteral("enrol ") + code);
        const QString answers = randomAnswers(random);
        if (!ScreenDriver::answerTest(window, code, answers))
            return 5;
        log.confirm(QStringLiteral("answers ") + code + QLatin1Char(' ') + answers);
        const QString again = randomAnswers(random);
        if (!ScreenDriver::retest(window, code, again))
            return 9;
        log.confirm(QStringLiteral("retest ") + code + QLatin1Char(' ') + again);
        // Each Next of the correction stores the changed answer with the administration and
        // its trail rows.
        const QString corrected = randomAnswers(random);
        log.confirm(QStringLiteral("correcting ") + code + QLatin1Char(' ') + corrected);
        if (!ScreenDriver::answerTest(window, code, corrected))
            return 10;
        log.confirm(QStringLiteral("correct ") + code + QLatin1Char(' ') + corrected);
        log.confirm(QStringLiteral("signing ") + code);
        if (!signLatest(code))
            return 11;
        log.confirm(QStringLiteral("sign ") + code);
        const int score = ScreenDriver::score(window, code);
        if (score < 0)
            return 6;
        log.confirm(QStringLiteral("score ") + code + QLatin1Char(' ') + QString::number(score));
        if (round % 6 == 1) {
            lastBackup = QStringLiteral("backups/%1.mdbB").arg(code);
            if (!onBackupScreen("Text1", lastBackup, "VisualButtonEx2", {QMessageBox::Ok},
                                QStringLiteral("نسخه پشتيبان تهيه گرديد")))
                return 7;
            log.confirm(QStringLiteral("backup ") + lastBackup);
        } else if (round % 6 == 4) {
            log.confirm(QStringLiteral("restoring ") + lastBackup);
            if (!onBackupScreen("Text2", lastBackup, "VisualButtonEx3",
                                {QMessageBox::Yes, QMessageBox::Ok},
                                QStringLiteral("بازيابي اطلاعات انجام شد")))
                return 8;
            log.confirm(QStringLiteral("restore ") + lastBackup);
        }
        if (round % 6 == 1 || round % 6 == 4)
            window.show();
    }
}
