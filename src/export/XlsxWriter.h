#pragma once

#include "export/ExportWriter.h"

#include <QList>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// An Excel workbook of right-to-left sheets: a bold, frozen header row, then one row per
// administration. Numbers (age, administration, answers, counts, score) are numbers; every
// other cell is written as a string, which a spreadsheet never runs as a formula. Each column is
// as wide as its longest text (within bounds), so that no date is cut on screen or paper. Rows go
// straight to the file as they come (constant memory). A sheet holds at most 1,048,576 rows:
// the rows beyond go on to a next sheet under the same header.
class XlsxWriter : public ExportWriter
{
  public:
    // The data rows a sheet holds below its header.
    static constexpr int MaxRowsPerSheet = 1048576 - 1;

    explicit XlsxWriter(QList<ExportTable::Column> columns, int rowsPerSheet = MaxRowsPerSheet)
        : ExportWriter(std::move(columns)), rowsPerSheet_(rowsPerSheet)
    {}
    ~XlsxWriter() override;
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    bool begin(int descriptor, int rowCount, const QList<int>& widths) override;
    bool write(const ExportTable::Row& row) override;
    bool end() override;

  private:
    bool startSheet();
    bool setWidths();
    void measure(int column, const QString& text);
    bool writeCell(int column, const ExportTable::Column& kind, const QString& text);
    bool writeText(int column, const QString& text, lxw_format* format);

    lxw_workbook* workbook_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    lxw_format* bold_ = nullptr;
    int rowsPerSheet_;
    int row_ = 0;
    QList<int> longest_; // the longest text of each column of the current sheet, in characters
};
