// One room of a signing race, on the store SENVORA_DATABASE names (else the program folder that
// is the working folder):
//   helper_signrace NAME PASSWORD ADMINISTRATION CONTENT
// Signs in as NAME, prints "ready" and waits for a line on standard input, so that the rooms of a
// race sign at the same moment; then signs the administration as shown with CONTENT and prints
// "signed", or "refused STEP" and the person named by the refusal.

#include "actions/Signing.h"
#include "data/Accounts.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return 2;
    QTextStream out(stdout);
    if (Accounts::signIn(arguments[1], arguments[2]).result !=
        Accounts::Attempt::Result::Accepted) {
        out << "no sign-in" << Qt::endl;
        return 1;
    }
    out << "ready" << Qt::endl;
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        return 1;
    const Failure failure = Signing::sign({arguments[3].toLongLong(), arguments[4], arguments[2]});
    if (failure)
        out << "refused " << failure.step << ' ' << failure.fields.value(0) << Qt::endl;
    else
        out << "signed" << Qt::endl;
    return 0;
}
