/*
 * Writes an export table as an SPSS .sav file through ReadStat onto a descriptor it is given.
 * begin opens a QFile over the descriptor, declares one variable per column with its width, format
 * and value labels, and starts the file. write inserts one row's values and end finishes and
 * flushes the file. ReadStat produces the bytes and hands them back through writeBytes to append,
 * so a failed write comes back as a failed ReadStat status, which check turns into a reason. The
 * calls go begin, then write once per row, then end.
 */
#include "export/SavWriter.h"

#include "export/CellText.h"

#include <readstat.h>

namespace {

// The longest string SPSS stores.
constexpr int MaxStringBytes = 32767;

// ReadStat's data writer. Its context is the SavWriter passed to readstat_begin_writing_sav.
// Returning -1 instead of the length makes ReadStat fail the call in progress.
ssize_t writeBytes(const void* bytes, size_t length, void* context)
{
    auto* writer = static_cast<SavWriter*>(context);
    return writer->append(bytes, static_cast<qint64>(length)) ? static_cast<ssize_t>(length) : -1;
}

} // namespace

SavWriter::~SavWriter()
{
    if (writer_)
        readstat_writer_free(writer_);
}

// True only when QFile took every byte, so a short write counts as a failure.
bool SavWriter::append(const void* bytes, qint64 length)
{
    return file_.write(static_cast<const char*>(bytes), length) == length;
}

// A file error is preferred as the reason, since a failed append reaches here only as a ReadStat
// status.
bool SavWriter::check(int status)
{
    if (status == READSTAT_OK)
        return true;
    const QString reason =
        file_.error() != QFileDevice::NoError
            ? file_.errorString()
            : QString::fromUtf8(readstat_error_message(static_cast<readstat_error_t>(status)));
    return fail(reason);
}

void SavWriter::addVariables(const QList<int>& widths)
{
    using Kind = ExportTable::Kind;
    const QList<ExportTable::Column>& kinds = columns();
    for (int i = 0; i < kinds.size(); ++i) {
        const ExportTable::Column& column = kinds.at(i);
        const bool text = column.kind == Kind::Text;
        // A text column takes its measured width clamped to 1..32767, and a missing entry counts
        // as 1, so 0 becomes 1 and 40000 becomes 32767. A numeric column takes 0. widths_ keeps
        // each width by position for write.
        const int width =
            text ? std::clamp(i < widths.size() ? widths.at(i) : 1, 1, MaxStringBytes) : 0;
        widths_ << width;
        readstat_variable_t* variable = readstat_add_variable(
            writer_, column.name.toLatin1().constData(),
            text ? READSTAT_TYPE_STRING : READSTAT_TYPE_DOUBLE, static_cast<size_t>(width));
        readstat_variable_set_label(variable, column.label.toUtf8().constData());
        if (!text) {
            readstat_variable_set_format(variable, "F8.0");
            // A numeric column with value labels is nominal; one without is scale.
            readstat_variable_set_measure(variable, column.values.isEmpty()
                                                        ? READSTAT_MEASURE_SCALE
                                                        : READSTAT_MEASURE_NOMINAL);
        }
        if (!column.values.isEmpty()) {
            readstat_label_set_t* labels = readstat_add_label_set(
                writer_, text ? READSTAT_TYPE_STRING : READSTAT_TYPE_DOUBLE,
                (QStringLiteral("labels_") + column.name).toLatin1().constData());
            for (const ExportTable::ValueLabel& value : column.values) {
                const QByteArray label = value.text.toUtf8();
                if (text)
                    readstat_label_string_value(labels, value.code.toUtf8().constData(),
                                                label.constData());
                else
                    readstat_label_double_value(labels, value.value, label.constData());
            }
            readstat_variable_set_label_set(variable, labels);
        }
        // variables_ stays parallel to columns(), which write indexes by position.
        variables_ << variable;
    }
}

bool SavWriter::begin(int descriptor, int rowCount, const QList<int>& widths)
{
    // DontCloseHandle leaves the descriptor open after file_ closes, for its owner to go on using.
    if (!file_.open(descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return fail(file_.errorString());
    writer_ = readstat_writer_init();
    if (!writer_)
        return fail(QStringLiteral("the statistics file could not be started"));
    readstat_set_data_writer(writer_, writeBytes);
    readstat_writer_set_compression(writer_, READSTAT_COMPRESS_ROWS);
    // The variables are declared before readstat_begin_writing_sav, which gets this as writeBytes'
    // context and the row count for the file.
    addVariables(widths);
    return check(readstat_begin_writing_sav(writer_, this, rowCount));
}

bool SavWriter::write(const ExportTable::Row& row)
{
    using Kind = ExportTable::Kind;
    const QList<ExportTable::Column>& kinds = columns();
    if (!check(readstat_begin_row(writer_)))
        return false;
    for (int i = 0; i < kinds.size(); ++i) {
        const ExportTable::Column& column = kinds.at(i);
        // A row shorter than the columns yields empty text, which becomes an empty string or a
        // missing value.
        const QString text = i < row.size() ? row.at(i) : QString();
        readstat_variable_t* variable = variables_.at(i);
        int status = READSTAT_OK;
        if (column.kind == Kind::Text) {
            status = readstat_insert_string_value(
                writer_, variable, CellText::boundedUtf8(text, widths_.at(i)).constData());
        } else if (column.kind == Kind::Coded) {
            const int code = ExportTable::codeOf(column, text);
            // A negative code from ExportTable::codeOf is written as system-missing.
            status = code < 0 ? readstat_insert_missing_value(writer_, variable)
                              : readstat_insert_double_value(writer_, variable, code);
        } else if (const auto number = CellText::wholeNumber(text)) {
            status = readstat_insert_double_value(writer_, variable, *number);
        } else {
            status = readstat_insert_missing_value(writer_, variable);
        }
        if (!check(status))
            return false;
    }
    return check(readstat_end_row(writer_));
}

bool SavWriter::end()
{
    // readstat_end_writing sends the last bytes through append. The QFile buffer is then flushed
    // and its close checked, since a failure can still show there.
    if (!check(readstat_end_writing(writer_)))
        return false;
    if (!file_.flush())
        return fail(file_.errorString());
    file_.close();
    return file_.error() == QFileDevice::NoError || fail(file_.errorString());
}
