#include "export/XlsxWriter.h"

#include "export/CellText.h"

#include <xlsxwriter.h>

namespace {

// The longest text a cell holds, in UTF-8 bytes here; a longer one is cut.
constexpr int MaxCellBytes = 32767;

// A column is as wide as its longest text (in characters) and a margin, within these bounds.
constexpr int ColumnMargin = 2;
constexpr int NarrowestColumn = 4;
constexpr int WidestColumn = 60;

QString reasonOf(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

XlsxWriter::~XlsxWriter()
{
    // An unfinished workbook is closed into its (abandoned) file so that its memory is freed.
    if (workbook_)
        workbook_close(workbook_);
}

bool XlsxWriter::begin(int descriptor, int, const QList<int>&)
{
    // The library opens the file by a name when it closes the workbook: the name of the
    // descriptor itself, which nobody else can point elsewhere.
    const QByteArray file = QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(descriptor);
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    workbook_ = workbook_new_opt(file.constData(), &options);
    if (!workbook_)
        return fail(QStringLiteral("the workbook could not be started"));
    bold_ = workbook_add_format(workbook_);
    if (!bold_)
        return fail(QStringLiteral("the worksheet could not be started"));
    format_set_bold(bold_);
    return startSheet();
}

// Sets the finished sheet's column widths from the longest text of each column.
bool XlsxWriter::setWidths()
{
    for (int column = 0; column < longest_.size(); ++column) {
        const int width =
            std::clamp(longest_.at(column) + ColumnMargin, NarrowestColumn, WidestColumn);
        const lxw_error error = worksheet_set_column(
            sheet_, static_cast<lxw_col_t>(column), static_cast<lxw_col_t>(column), width, nullptr);
        if (error != LXW_NO_ERROR)
            return fail(reasonOf(error));
    }
    return true;
}

void XlsxWriter::measure(int column, const QString& text)
{
    if (longest_.size() <= column)
        longest_.resize(column + 1);
    longest_[column] = std::max(longest_.at(column), static_cast<int>(text.size()));
}

bool XlsxWriter::startSheet()
{
    if (sheet_ && !setWidths())
        return false;
    longest_.clear();
    row_ = 0;
    sheet_ = workbook_add_worksheet(workbook_, nullptr);
    if (!sheet_)
        return fail(QStringLiteral("the worksheet could not be started"));
    worksheet_right_to_left(sheet_);
    worksheet_freeze_panes(sheet_, 1, 0);
    const QStringList names = ExportTable::namesOf(columns());
    for (int column = 0; column < names.size(); ++column) {
        if (!writeText(column, names.at(column), bold_))
            return false;
    }
    row_ = 1;
    return true;
}

bool XlsxWriter::write(const ExportTable::Row& row)
{
    if (row_ > rowsPerSheet_ && !startSheet())
        return false;
    const QList<ExportTable::Column>& kinds = columns();
    for (int column = 0; column < row.size() && column < kinds.size(); ++column) {
        if (!writeCell(column, kinds.at(column), row.at(column)))
            return false;
    }
    ++row_;
    return true;
}

bool XlsxWriter::writeCell(int column, const ExportTable::Column& kind, const QString& text)
{
    if (text.isEmpty())
        return true;
    using Kind = ExportTable::Kind;
    if (kind.kind == Kind::Number || kind.kind == Kind::Answer) {
        if (const auto number = CellText::wholeNumber(text)) {
            measure(column, text);
            const lxw_error error =
                worksheet_write_number(sheet_, static_cast<lxw_row_t>(row_),
                                       static_cast<lxw_col_t>(column), *number, nullptr);
            return error == LXW_NO_ERROR || fail(reasonOf(error));
        }
    }
    return writeText(column, text, nullptr);
}

bool XlsxWriter::writeText(int column, const QString& text, lxw_format* format)
{
    measure(column, text);
    const QByteArray bytes = CellText::boundedUtf8(text, MaxCellBytes);
    const lxw_error error =
        worksheet_write_string(sheet_, static_cast<lxw_row_t>(row_), static_cast<lxw_col_t>(column),
                               bytes.constData(), format);
    return error == LXW_NO_ERROR || fail(reasonOf(error));
}

bool XlsxWriter::end()
{
    if (!setWidths())
        return false;
    lxw_workbook* workbook = workbook_;
    workbook_ = nullptr;
    const lxw_error error = workbook_close(workbook);
    return error == LXW_NO_ERROR || fail(reasonOf(error));
}
