#pragma once

#include "export/ExportTable.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// Writes the export table, in the columns it is made with, into one file format. begin() is given
// the descriptor of a fresh, empty file open for reading and writing (the writer writes through it
// and leaves it open), the number of rows to come and the longest text (UTF-8 bytes) of each
// column; then each row in order; end() completes the file. After a false return error() says why
// (in English, as the platform or library gives it) and the file is unusable.
class ExportWriter
{
  public:
    enum class Format
    {
        Csv,
        Xlsx,
        Sav,
        Fhir // a FHIR R4 Bundle in JSON (FhirBundle, made with its scale)
    };

    explicit ExportWriter(QList<ExportTable::Column> columns) : columns_(std::move(columns)) {}
    virtual ~ExportWriter() = default;
    virtual bool begin(int descriptor, int rowCount, const QList<int>& widths) = 0;
    virtual bool write(const ExportTable::Row& row) = 0;
    virtual bool end() = 0;
    QString error() const { return error_; }

    // The format named by the file's extension (.csv, .xlsx, .sav, .json, in any case).
    static std::optional<Format> formatOf(const QString& path);
    // The writer of a table format (null for Fhir, which FhirBundle writes from its scale).
    static std::unique_ptr<ExportWriter> make(Format format, QList<ExportTable::Column> columns);

  protected:
    const QList<ExportTable::Column>& columns() const { return columns_; }

    bool fail(const QString& reason)
    {
        error_ = reason;
        return false;
    }

  private:
    QList<ExportTable::Column> columns_;
    QString error_;
};
