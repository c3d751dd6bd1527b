/*
 * Reads exported files back by means other than the exporter: CSV through a strict hand-written
 * parser, .xlsx by having unzip print its XML parts and walking them with QXmlStreamReader, and
 * .sav through the readstat program (its CSV and its summary) or through ReadStat's library parser
 * (its dictionary). Every outside program runs through runTool, which reports failure by empty
 * output and an error text. readXlsx reads the sheet part first and then opens the same archive
 * again for shared strings and styles. readByExtension chooses a reader by suffix and only warns
 * when reading fails.
 */
#include "export/ExportReaders.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <readstat.h>

namespace ExportReaders {

namespace {

// Returns the program's standard output. If it fails to start, runs past a minute, crashes or
// exits nonzero, it returns empty bytes and sets error to its standard error. On success error is
// left as it was, so callers that test error afterwards need it empty on entry.
QByteArray runTool(const QString& program, const QStringList& arguments, QString* error)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = program + QStringLiteral(" failed: ") +
                 QString::fromUtf8(process.readAllStandardError());
        return {};
    }
    return process.readAllStandardOutput();
}

// Excel's escape of characters XML cannot carry: _xHHHH_.
QString unescapeXlsx(const QString& text)
{
    // Static so the pattern is compiled once for all calls.
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        out += text.mid(last, match.capturedStart() - last);
        // Each match becomes the UTF-16 unit of its four hex digits, and text between matches is
        // copied unchanged: "a_x000D_b" becomes "a", a carriage return, then "b".
        out += QChar(match.captured(1).toUShort(nullptr, 16));
        last = match.capturedEnd();
    }
    return out + text.mid(last);
}

// Reads the leading letters of a reference as base 26 with A as 1, then makes the result
// zero-based: "AB12" gives 1*26+2 = 28 and returns 27. It expects uppercase letters and stops at
// the first digit.
int columnIndex(const QString& reference)
{
    int index = 0;
    for (QChar c : reference) {
        if (!c.isLetter())
            break;
        index = index * 26 + (c.toLatin1() - 'A' + 1);
    }
    return index - 1;
}

// Takes the first run of digits, zero-based: "AB12" gives 11. A reference with no digits gives -1.
int rowIndex(const QString& reference)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]+"));
    return digits.match(reference).captured().toInt() - 1;
}

// Each <si> starts a new string, and every <t> inside it is appended, so rich text split into runs
// comes back as one string. A missing part gives empty XML and an empty list, which is why the
// error is ignored.
QStringList sharedStrings(const QString& path)
{
    QString ignored;
    QXmlStreamReader xml(
        runTool(QStringLiteral("unzip"),
                {QStringLiteral("-p"), path, QStringLiteral("xl/sharedStrings.xml")}, &ignored));
    QStringList strings;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("si"))
            strings << QString();
        else if (xml.isStartElement() && xml.name() == QLatin1String("t"))
            strings.last() += unescapeXlsx(xml.readElementText());
    }
    return strings;
}

// Whether the cell format numbered index uses a bold font.
bool boldFormat(const QString& path, int index)
{
    // Builds each font's bold flag in document order and each cellXfs format's font id. section
    // records which list the parser is in, so xf entries of cellStyleXfs are not counted as cell
    // formats.
    QString error;
    QXmlStreamReader xml(runTool(QStringLiteral("unzip"),
                                 {QStringLiteral("-p"), path, QStringLiteral("xl/styles.xml")},
                                 &error));
    QList<bool> fontBold;
    QList<int> formatFont;
    QString section;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("fonts") || xml.name() == QLatin1String("cellXfs") ||
            xml.name() == QLatin1String("cellStyleXfs"))
            section = xml.name().toString();
        else if (section == QLatin1String("fonts") && xml.name() == QLatin1String("font"))
            fontBold << false;
        else if (section == QLatin1String("fonts") && xml.name() == QLatin1String("b"))
            fontBold.last() = true;
        else if (section == QLatin1String("cellXfs") && xml.name() == QLatin1String("xf"))
            formatFont << xml.attributes().value(QLatin1String("fontId")).toInt();
    }
    // An index or font id out of range counts as not bold.
    return index < formatFont.size() && formatFont.at(index) < fontBold.size() &&
           fontBold.at(formatFont.at(index));
}

} // namespace

QList<QStringList> readCsv(const QString& path, QString* error)
{
    QFile file(path);
    // An unreadable file gives empty bytes, so it is reported as missing the byte-order mark.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    if (!bytes.startsWith("\xEF\xBB\xBF")) {
        *error = QStringLiteral("%1: no byte-order mark").arg(path);
        return {};
    }
    return parseCsv(QString::fromUtf8(bytes.mid(3)), QStringLiteral("\r\n"), error);
}

QList<QStringList> parseCsv(const QString& text, const QString& lineEnd, QString* error)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Set once a field has any content or a closed quote. Only a quote that comes while it is
    // false opens a quoted field.
    bool fieldStarted = false;
    while (i < n) {
        if (!fieldStarted && text.at(i) == QLatin1Char('"')) {
            ++i;
            for (;;) {
                if (i >= n) {
                    *error = QStringLiteral("unterminated quoted field");
                    return {};
                }
                if (text.at(i) == QLatin1Char('"')) {
                    // A doubled quote inside quotes yields one quote: "a""b" gives a"b.
                    if (i + 1 < n && text.at(i + 1) == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
            fieldStarted = true;
            // After a closing quote only a comma, the line end or the end of the text may follow.
            if (i < n && text.at(i) != QLatin1Char(',') && !text.mid(i).startsWith(lineEnd)) {
                *error = QStringLiteral("text after a closing quote at %1").arg(i);
                return {};
            }
            continue;
        }
        if (text.at(i) == QLatin1Char(',')) {
            record << field;
            field.clear();
            fieldStarted = false;
            ++i;
        } else if (text.mid(i).startsWith(lineEnd)) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            fieldStarted = false;
            i += lineEnd.size();
        } else if (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\n') ||
                   text.at(i) == QLatin1Char('\r')) {
            *error = QStringLiteral("bare quote or line break at %1").arg(i);
            return {};
        } else {
            field += text.at(i++);
            fieldStarted = true;
        }
    }
    // Text that ends right after a line end leaves both empty. Anything after the last line end is
    // an error. Empty text gives no records and no error.
    if (fieldStarted || !record.isEmpty()) {
        *error = QStringLiteral("the last record has no line end");
        return {};
    }
    return records;
}

Sheet readXlsx(const QString& path, QString* error, int sheetNumber)
{
    Sheet sheet;
    const QByteArray xmlBytes = runTool(
        QStringLiteral("unzip"),
        {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheetNumber)},
        error);
    // runTool has already set error, so the empty sheet is returned as it is.
    if (xmlBytes.isEmpty())
        return sheet;
    const QStringList shared = sharedStrings(path);
    QXmlStreamReader xml(xmlBytes);
    // Style index of cell A1, or -1 if there is no A1.
    int headerStyle = -1;
    int width = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto attributes = xml.attributes();
        if (xml.name() == QLatin1String("sheetView")) {
            sheet.rightToLeft =
                attributes.value(QLatin1String("rightToLeft")) == QLatin1String("1");
        } else if (xml.name() == QLatin1String("pane")) {
            sheet.headerFrozen =
                attributes.value(QLatin1String("state")) == QLatin1String("frozen") &&
                attributes.value(QLatin1String("ySplit")) == QLatin1String("1");
        } else if (xml.name() == QLatin1String("col")) {
            const int first = attributes.value(QLatin1String("min")).toInt();
            const int last = attributes.value(QLatin1String("max")).toInt();
            // col spans are 1-based and inclusive and are stored 0-based. The column > 0 guard
            // skips a span whose min is missing, since toInt then gives 0.
            for (int column = first; column <= last && column > 0; ++column)
                sheet.columnWidths[column - 1] =
                    attributes.value(QLatin1String("width")).toDouble();
        } else if (xml.name() == QLatin1String("f")) {
            sheet.hasFormula = true;
        } else if (xml.name() == QLatin1String("c")) {
            const QString reference = attributes.value(QLatin1String("r")).toString();
            const QString type = attributes.value(QLatin1String("t")).toString();
            const int row = rowIndex(reference);
            const int column = columnIndex(reference);
            if (row == 0 && column == 0)
                headerStyle = attributes.value(QLatin1String("s")).toInt();
            QString value;
            // Reads up to this cell's </c>, joining the text of every <t> and <v>, so an inline
            // string in several runs becomes one value.
            while (!(xml.isEndElement() && xml.name() == QLatin1String("c")) && !xml.atEnd()) {
                xml.readNext();
                if (xml.isStartElement() && xml.name() == QLatin1String("f"))
                    sheet.hasFormula = true;
                else if (xml.isStartElement() &&
                         (xml.name() == QLatin1String("t") || xml.name() == QLatin1String("v")))
                    value += xml.readElementText();
            }
            // Type s holds an index into the shared strings, and an index out of range gives an
            // empty cell. A cell with no type or type n is numeric and recorded by position.
            if (type == QLatin1String("s"))
                value = shared.value(value.toInt());
            else if (type == QLatin1String("inlineStr") || type == QLatin1String("str"))
                value = unescapeXlsx(value);
            else if (type.isEmpty() || type == QLatin1String("n"))
                sheet.numbers.insert({row, column});
            // Rows and columns grow as needed so each cell lands at its reference, with empty
            // cells in the gaps.
            while (sheet.cells.size() <= row)
                sheet.cells << QStringList();
            QStringList& cells = sheet.cells[row];
            while (cells.size() <= column)
                cells << QString();
            cells[column] = type == QLatin1String("inlineStr") || type == QLatin1String("s")
                                ? value
                                : unescapeXlsx(value);
            width = std::max(width, column + 1);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    // Pads every row to the widest column seen, so all rows have equal width.
    for (QStringList& cells : sheet.cells) {
        while (cells.size() < width)
            cells << QString();
    }
    // Format 0 is the default, so it is taken as not bold without opening the styles part.
    sheet.headerBold = headerStyle > 0 && boldFormat(path, headerStyle);
    return sheet;
}

QList<QStringList> readSav(const QString& path, QString* error)
{
    // readstat given "-" writes the data as CSV with LF line ends to standard output.
    const QByteArray csv = runTool(QStringLiteral("readstat"), {path, QStringLiteral("-")}, error);
    // Depends on the caller passing an empty error, because runTool leaves error untouched on
    // success.
    if (!error->isEmpty())
        return {};
    return parseCsv(QString::fromUtf8(csv), QStringLiteral("\n"), error);
}

QList<QStringList> readByExtension(const QString& path)
{
    QString error;
    QList<QStringList> cells;
    if (path.endsWith(QLatin1String(".csv")))
        cells = readCsv(path, &error);
    else if (path.endsWith(QLatin1String(".xlsx")))
        cells = readXlsx(path, &error).cells;
    else
        cells = readSav(path, &error);
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return cells;
}

QString savSummary(const QString& path)
{
    QString error;
    // On failure the output is empty, so only the error text is returned.
    return QString::fromUtf8(runTool(QStringLiteral("readstat"), {path}, &error)) + error;
}

namespace {

// Collects what the parser's callbacks report during one parse. labelSets runs parallel to
// variables by index, and sets and textSets are keyed by label-set name.
struct Dictionary
{
    QList<SavVariable> variables;
    QStringList labelSets; // the value-label set of each variable
    QMap<QString, QMap<double, QString>> sets;
    QMap<QString, QMap<QString, QString>> textSets;
};

int onVariable(int, readstat_variable_t* variable, const char* labelSet, void* context)
{
    auto* dictionary = static_cast<Dictionary*>(context);
    // Any type other than string counts as numeric.
    dictionary->variables.append({QString::fromUtf8(readstat_variable_get_name(variable)),
                                  QString::fromUtf8(readstat_variable_get_label(variable)),
                                  readstat_variable_get_type(variable) != READSTAT_TYPE_STRING,
                                  {}});
    // A variable without a label set stores an empty name.
    dictionary->labelSets << QString::fromUtf8(labelSet ? labelSet : "");
    return READSTAT_HANDLER_OK;
}

int onValueLabel(const char* labelSet, readstat_value_t value, const char* label, void* context)
{
    auto* dictionary = static_cast<Dictionary*>(context);
    // String-valued labels and numeric ones go to separate maps, matching textLabels and
    // valueLabels.
    if (readstat_value_type(value) == READSTAT_TYPE_STRING)
        dictionary->textSets[QString::fromUtf8(labelSet)].insert(
            QString::fromUtf8(readstat_string_value(value)), QString::fromUtf8(label));
    else
        dictionary->sets[QString::fromUtf8(labelSet)].insert(readstat_double_value(value),
                                                             QString::fromUtf8(label));
    return READSTAT_HANDLER_OK;
}

} // namespace

QList<SavVariable> savDictionary(const QString& path, QString* error)
{
    Dictionary dictionary;
    readstat_parser_t* parser = readstat_parser_init();
    readstat_set_variable_handler(parser, onVariable);
    readstat_set_value_label_handler(parser, onValueLabel);
    const readstat_error_t status =
        readstat_parse_sav(parser, QFile::encodeName(path).constData(), &dictionary);
    // The parser is freed before the status check, so it is also freed when parsing fails.
    readstat_parser_free(parser);
    if (status != READSTAT_OK) {
        *error = QString::fromUtf8(readstat_error_message(status));
        return {};
    }
    // Labels are joined to variables by set name only after the parse, so it does not matter which
    // callbacks came first. A variable with no set gets empty maps unless some set has an empty
    // name.
    for (int i = 0; i < dictionary.variables.size(); ++i) {
        dictionary.variables[i].valueLabels = dictionary.sets.value(dictionary.labelSets.at(i));
        dictionary.variables[i].textLabels = dictionary.textSets.value(dictionary.labelSets.at(i));
    }
    return dictionary.variables;
}

} // namespace ExportReaders
