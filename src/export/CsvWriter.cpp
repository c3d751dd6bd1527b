/*
 * Writes rows as CSV to a file descriptor that it never closes. begin() writes the byte-order mark
 * and a header line of column names. write() adds one line per row through writeLine(). end()
 * flushes and closes the file.
 */
#include "export/CsvWriter.h"

#include "export/CellText.h"

#include <algorithm>

namespace {

// Whether the text must be quoted: it holds a comma, a quote, a CR or an LF.
bool needsQuotes(QStringView text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t unit = c.unicode();
        return unit == u',' || unit == u'"' || unit == u'\r' || unit == u'\n';
    });
}

// Appends text to line as one field.
void appendField(QString& line, const QString& text)
{
    // Neutralising comes before quoting, so the added apostrophe sits inside the quotes; e.g.
    // =A1,"x" becomes "'=A1,""x""".
    const QString value = CellText::withoutNul(CellText::neutralised(text));
    if (!needsQuotes(value)) {
        line += value;
        return;
    }
    line += QLatin1Char('"');
    for (const QChar c : value) {
        if (c == QLatin1Char('"'))
            line += QLatin1Char('"');
        line += c;
    }
    line += QLatin1Char('"');
}

} // namespace

bool CsvWriter::begin(int descriptor, int, const QList<int>&)
{
    if (!file_.open(descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return fail(file_.errorString());
    // The UTF-8 byte-order mark is three bytes; a shorter write counts as a failure.
    if (file_.write("\xEF\xBB\xBF") != 3)
        return fail(file_.errorString());
    return writeLine(ExportTable::namesOf(columns()));
}

bool CsvWriter::write(const ExportTable::Row& row)
{
    return writeLine(row);
}

bool CsvWriter::writeLine(const QStringList& fields)
{
    line_.resize(0); // keeps its capacity from line to line
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line_ += QLatin1Char(',');
        appendField(line_, fields.at(i));
    }
    line_ += QLatin1String("\r\n");
    const QByteArray bytes = line_.toUtf8();
    if (file_.write(bytes) != bytes.size())
        return fail(file_.errorString());
    return true;
}

bool CsvWriter::end()
{
    if (!file_.flush())
        return fail(file_.errorString());
    file_.close();
    // close() flushes once more and can fail there, which only error() then shows.
    if (file_.error() != QFileDevice::NoError)
        return fail(file_.errorString());
    return true;
}
