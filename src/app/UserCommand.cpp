/*
 * Makes an account without a display. run() checks the role, the name, that the effective user
 * owns the program folder and that the store verifies. Only then does it read the password through
 * readPassword, where HiddenTyping turns echo off at a terminal, and hand name, role and password
 * to Accounts::add. Every refusal goes through CommandOutput::refuse with a Persian and an English
 * text and an exit status: 2 for input the user can correct, 1 for store failures. Because the
 * cheap checks come first, a bad role or name fails before any password prompt.
 */
#include "app/UserCommand.h"
#include "app/CommandOutput.h"

#include "app/ExportCommand.h"
#include "app/PeopleWords.h"
#include "data/Accounts.h"
#include "data/ProgramPaths.h"
#include "data/Store.h"
#include "ui/FailureText.h"
#include "ui/StoreWords.h"

#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>
#include <optional>
#include <string>

#include <termios.h>
#include <unistd.h>

namespace UserCommand {

namespace {

using CommandOutput::printLine;
using CommandOutput::refuse;

// Echo off while a terminal types the password; back as it was afterwards.
class HiddenTyping
{
  public:
    // terminal_ is true only when standard input is a terminal whose settings could be saved.
    // Otherwise the constructor and destructor do nothing, so piped input is read with no prompt
    // and no change to the terminal.
    HiddenTyping() : terminal_(isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved_) == 0)
    {
        if (!terminal_)
            return;
        termios quiet = saved_;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH applies the change after pending output is written and discards typed-ahead
        // input. The prompt goes to standard error, so standard output keeps only the result line.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::fputs("Password: ", stderr);
        std::fflush(stderr);
    }
    ~HiddenTyping()
    {
        if (!terminal_)
            return;
        // Restores the saved settings. The newline moves the cursor on, because the Enter the user
        // typed was not echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
        std::fputs("\n", stderr);
    }
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;

  private:
    // saved_ is declared before terminal_, so it is zeroed first. The tcgetattr call in
    // terminal_'s initializer then writes into it; swapping the two declarations would reset the
    // saved settings afterwards.
    termios saved_{};
    bool terminal_;
};

// The first line of standard input, its line ending taken off; nothing when the input is not
// UTF-8 text.
std::optional<QString> readPassword()
{
    // Lives until the function returns, so echo comes back on every return path, including the one
    // for invalid UTF-8.
    const HiddenTyping hidden;
    std::string line;
    // Reads bytes up to the first newline or EOF. Empty input gives an empty string, which run()
    // refuses as no password.
    for (int c = std::fgetc(stdin); c != EOF && c != '\n'; c = std::fgetc(stdin))
        line.push_back(char(c));
    // Drops one trailing carriage return, so a line ending in CRLF gives the same password as one
    // ending in LF.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString password = utf8(QByteArrayView(line.data(), qsizetype(line.size())));
    // Invalid UTF-8 anywhere in the line gives nullopt rather than a password with replacement
    // characters.
    if (utf8.hasError())
        return std::nullopt;
    return password;
}

bool ownsProgramFolder()
{
    // Compares the folder owner's uid with the process's effective uid, so running under any other
    // system account is refused.
    return QFileInfo(ProgramPaths::folder()).ownerId() == geteuid();
}

// Any step other than NameStep or TakenStep is reported as the first-account rule.
QString englishOf(const Failure& failure)
{
    if (failure.step == Accounts::NameStep)
        return QStringLiteral("the name is empty or holds a NUL character");
    if (failure.step == Accounts::TakenStep)
        return QStringLiteral("an account named \"%1\" exists").arg(failure.detail);
    return QStringLiteral("the first account must be an admin");
}

} // namespace

int run(const Options& options)
{
    const std::optional<Accounts::Role> role = Accounts::roleOf(options.role);
    if (!role)
        return refuse(QStringLiteral("نقش «%1» شناخته نیست؛ یکی از admin، clinician، operator "
                                     "و researcher را بدهید.")
                          .arg(options.role),
                      QStringLiteral("unknown role \"%1\": give admin, clinician, operator or "
                                     "researcher")
                          .arg(options.role),
                      2);
    // The name is judged trimmed, so a name of only spaces is refused with the same texts
    // Accounts::add would give for an empty name.
    if (options.name.trimmed().isEmpty())
        return refuse(PeopleWords::refused(Failure::of(Failure::Kind::Refused, Accounts::NameStep)),
                      englishOf(Failure::of(Failure::Kind::Refused, Accounts::NameStep)), 2);
    if (!ownsProgramFolder())
        return refuse(
            QStringLiteral(
                "کاربر را تنها مالک پوشه برنامه («%1») می‌تواند بیفزاید.")
                .arg(ProgramPaths::folder()),
            QStringLiteral("only the owner of the program folder may add people"), 2);
    // The store is verified before the password is read, so a broken store never asks for a
    // password.
    if (const Failure failed = Store::verify())
        return refuse(StoreWords::reason(failed),
                      QStringLiteral("the program folder's databases cannot be used"), 1);
    const std::optional<QString> password = readPassword();
    if (!password || password->isEmpty())
        return refuse(QStringLiteral("گذرواژه از ورودی خوانده نشد: یک خط متن UTF-8 بدهید."),
                      QStringLiteral("no password on standard input: give one line of UTF-8 "
                                     "text"),
                      2);
    // A Refused failure is the user's input (status 2); any other kind is the store failing
    // (status 1).
    if (const Failure failed = Accounts::add(options.name, *role, *password)) {
        if (failed.kind == Failure::Kind::Refused)
            return refuse(PeopleWords::refused(failed), englishOf(failed), 2);
        return refuse(FailureText::words(QStringLiteral("کاربر افزوده نشد."), failed),
                      QStringLiteral("the account was not made"), 1);
    }
    // The name is echoed trimmed, and the role by its key (for example "admin").
    printLine(stdout, QStringLiteral("کاربر «%1» با نقش %2 افزوده شد — account \"%1\" (%2) added")
                          .arg(options.name.trimmed(), Accounts::key(*role)));
    return 0;
}

} // namespace UserCommand
