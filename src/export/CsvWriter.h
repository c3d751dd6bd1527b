#pragma once

#include "export/ExportWriter.h"

#include <QFile>

// UTF-8 with a byte-order mark (so that spreadsheets read the Persian correctly), comma
// separated, quoted as RFC 4180 asks (a field with a comma, quote, CR or LF in double quotes,
// its quotes doubled), CRLF line ends; a text that could run as a formula gets a leading
// apostrophe (CellText::neutralised). A NUL is written as U+FFFD, as in the other formats
// (spreadsheets and statistics programs drop it or stop reading at it); every other character
// is written as it is.
class CsvWriter : public ExportWriter
{
  public:
    using ExportWriter::ExportWriter;
    bool begin(int descriptor, int rowCount, const QList<int>& widths) override;
    bool write(const ExportTable::Row& row) override;
    bool end() override;

  private:
    bool writeLine(const QStringList& fields);

    QFile file_;
    QString line_; // the line being written; its memory is kept for the next
};
