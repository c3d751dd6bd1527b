/*
 * Checks the audit trail's hash chain without a display. run() asks AuditTrail::verify for a
 * verdict, line() turns that verdict into a single Persian-then-English line, and print() writes
 * it to standard output, or to standard error when the trail could not be read. The verdict then
 * sets the exit status.
 */
#include "app/TrailCommand.h"
#include "app/CommandOutput.h"

#include "app/ExportCommand.h"
#include "data/AuditTrail.h"
#include "history/RegistryTrail.h"

#include <cstdio>

namespace TrailCommand {

namespace {

// Adds the newline before encoding to UTF-8, writes the raw bytes and flushes at once, so the line
// is out before run() returns the exit status.
void print(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// The verdict in one line: the trail screen's Persian, then English.
QString line(const AuditTrail::Verification& verdict)
{
    const QString row = QString::number(verdict.brokenAt);
    QString english;
    // The cases are tested in order. An unread trail outranks every other case, a whole chain
    // outranks a break, and an unhashed row outranks a hash mismatch, so each verdict gets exactly
    // one English sentence.
    if (!verdict.read)
        english = QStringLiteral("the audit trail could not be read");
    else if (verdict.whole)
        english = QStringLiteral("the audit trail's chain is whole (%1 rows)").arg(verdict.rows);
    else if (verdict.unhashed)
        english = QStringLiteral("the audit trail's chain breaks at row %1: the row carries no "
                                 "hash and was written outside the program")
                      .arg(row);
    else
        english = QStringLiteral("the audit trail's chain breaks at row %1: its hash does not "
                                 "match its fields and the row before it (%2); this row, or one "
                                 "before it, was changed, removed or added outside the program")
                      .arg(row, QString::number(verdict.previous));
    return CommandOutput::refusal(TrailRows::chainState(verdict), english);
}

} // namespace

int run()
{
    const AuditTrail::Verification verdict = AuditTrail::verify();
    // Only an unread trail counts as a failure to run; a broken chain is a result of the check, so
    // its line goes to standard output.
    print(verdict.read ? stdout : stderr, line(verdict));
    if (!verdict.read)
        return 2;
    // A read trail gives 0 when whole and 1 when broken; the unread case has already returned 2.
    return verdict.whole ? 0 : 1;
}

} // namespace TrailCommand
