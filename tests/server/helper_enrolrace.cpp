// One workstation of a race, on the store SENVORA_DATABASE names, in its working folder, through
// the real main window and its screens:
//   helper_enrolrace NAME RETESTS CODE...
// For each code it enrols it with NAME as the first name and, when that is saved, answers its
// fifteen items and scores it; then it retests the first RETESTS codes (whoever enrolled them).
// Before each code and each retest it prints "ready" and waits for a line on standard input, so
// that the workstations of a race take every step at the same moment. Every action the interface
// confirmed is printed as the crash-safety log writes it ("enrol CODE", "answers CODE ANSWERS",
// "score CODE SCORE", "retest CODE ANSWERS"); a refused enrolment as "refused CODE" and the box's
// text, any other refusal as "failed" and what was tried.

#include "app/Frm1.h"
#include "support/ScreenDriver.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QTextStream>

#include <cstdio>

namespace {

// Fifteen answers of this workstation for the code, different for each workstation and phase.
QString answersOf(const QString& name, const QString& code, const QString& phase)
{
    const QByteArray hash =
        QCryptographicHash::hash((name + code + phase).toUtf8(), QCryptographicHash::Sha256);
    QString answers;
    for (int item = 0; item < 15; ++item)
        answers += (hash.at(item) & 1) ? QLatin1Char('1') : QLatin1Char('0');
    return answers;
}

bool waitForGo(QTextStream& out)
{
    out << "ready" << Qt::endl;
    char line[16];
    return std::fgets(line, sizeof line, stdin) != nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    const QString name = arguments[1];
    const int retests = arguments[2].toInt();
    const QStringList codes = arguments.mid(3);
    Frm1 window;
    window.show();
    QTextStream out(stdout);
    for (const QString& code : codes) {
        if (!waitForGo(out))
            return 1;
        QString refusal;
        if (!ScreenDriver::enrol(window, {.code = code, .firstName = name}, &refusal)) {
            out << "refused " << code << ' ' << refusal.simplified() << Qt::endl;
            continue;
        }
        out << "enrol " << code << Qt::endl;
        const QString answers = answersOf(name, code, QStringLiteral("test"));
        if (!ScreenDriver::answerTest(window, code, answers)) {
            out << "failed answers " << code << Qt::endl;
            continue;
        }
        out << "answers " << code << ' ' << answers << Qt::endl;
        const int score = ScreenDriver::score(window, code);
        if (score < 0)
            out << "failed score " << code << Qt::endl;
        else
            out << "score " << code << ' ' << score << Qt::endl;
    }
    for (const QString& code : codes.mid(0, retests)) {
        if (!waitForGo(out))
            return 1;
        const QString answers = answersOf(name, code, QStringLiteral("retest"));
        if (ScreenDriver::retest(window, code, answers))
            out << "retest " << code << ' ' << answers << Qt::endl;
        else
            out << "failed retest " << code << Qt::endl;
    }
    return 0;
}
