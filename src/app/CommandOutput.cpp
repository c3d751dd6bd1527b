/*
 * Writes each line to a C stream as UTF-8 and flushes it at once, and joins a Persian and an
 * English text into one refusal line, which refuse prints on standard error.
 */
#include "app/CommandOutput.h"

#include <QByteArray>
#include <QRegularExpression>

namespace CommandOutput {

void printLine(std::FILE* stream, const QString& text)
{
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

QString refusal(const QString& persian, const QString& english)
{
    // Each run of line breaks, with the blanks around it, becomes one blank: "a \r\n b" becomes "a
    // b".
    static const QRegularExpression breaks(QStringLiteral("\\s*[\\r\\n]+\\s*"));
    QString line = persian + QStringLiteral(" — ") + english;
    return line.replace(breaks, QStringLiteral(" "));
}

int refuse(const QString& persian, const QString& english, int status)
{
    printLine(stderr, refusal(persian, english));
    return status;
}

} // namespace CommandOutput
