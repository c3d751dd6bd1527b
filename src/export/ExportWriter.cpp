/*
 * Maps a file's extension to an export format and builds that format's table writer with the
 * export's columns; make gives null for Fhir, whose writer also needs the scale.
 */
#include "export/ExportWriter.h"

#include "export/CsvWriter.h"
#include "export/SavWriter.h"
#include "export/XlsxWriter.h"

#include <QFileInfo>

std::optional<ExportWriter::Format> ExportWriter::formatOf(const QString& path)
{
    // suffix() takes what follows the last dot, so "a.b.CSV" gives "csv"; a name with no dot gives
    // no format.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return Format::Csv;
    if (suffix == QLatin1String("xlsx"))
        return Format::Xlsx;
    if (suffix == QLatin1String("sav"))
        return Format::Sav;
    if (suffix == QLatin1String("json"))
        return Format::Fhir;
    return std::nullopt;
}

std::unique_ptr<ExportWriter> ExportWriter::make(Format format, QList<ExportTable::Column> columns)
{
    switch (format) {
    case Format::Csv:
        return std::make_unique<CsvWriter>(std::move(columns));
    case Format::Xlsx:
        return std::make_unique<XlsxWriter>(std::move(columns));
    case Format::Sav:
        return std::make_unique<SavWriter>(std::move(columns));
    case Format::Fhir:
        break;
    }
    return nullptr;
}
