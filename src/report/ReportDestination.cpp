/*
 * Decides once, at construction, whether a report goes to the default printer or becomes a PDF in
 * the reports folder, and sets A4 for a PDF and 15 mm margins for both. begin() must come before
 * drawing; for a PDF it first reserves a temporary file as the printer's output. finish() ends the
 * painter, checks the printer's state and then moves the PDF under a free dated name. error_ keeps
 * the reason for the last failure, and pdfPath_ is set only by a successful placement.
 */
#include "report/ReportDestination.h"

#include "calendar/SolarHijriDate.h"
#include "data/DurableFile.h"
#include "data/ProgramPaths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinterInfo>
#include <QTemporaryFile>

namespace {
// Upper bound on the dated names tried before placing the PDF fails.
constexpr int NameAttempts = 100;
}

ReportDestination::ReportDestination(const QString& documentName)
    : documentName_(documentName), toPdf_(!hasDefaultPrinter())
{
    if (toPdf_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setPageSize(QPageSize(QPageSize::A4));
    } else {
        printer_ =
            std::make_unique<QPrinter>(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    }
    printer_->setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
    printer_->setDocName(documentName_);
}

ReportDestination::~ReportDestination() = default;

bool ReportDestination::hasDefaultPrinter()
{
    // Setting this environment variable forces a PDF even when a printer exists.
    return !qEnvironmentVariableIsSet("SENVORA_NO_PRINTER") &&
           !QPrinterInfo::defaultPrinter().isNull();
}

bool ReportDestination::begin(QPainter& painter)
{
    // A PDF printer needs its output file name before the painter can begin on it.
    if (toPdf_ && !preparePdf())
        return false;
    if (painter.begin(printer_.get()))
        return true;
    error_ = toPdf_ ? QStringLiteral("پرونده گزارش در «%1» نوشته نشد.").arg(reportsFolder())
                    : QStringLiteral("چاپگر «%1» گزارش را نپذیرفت.").arg(printer_->printerName());
    return false;
}

bool ReportDestination::finish(QPainter& painter)
{
    const bool ended = painter.end();
    // painter.end() can succeed while the printer still reports an error, so both are checked.
    if (!ended || printer_->printerState() == QPrinter::Error) {
        error_ =
            toPdf_
                ? QStringLiteral("پرونده گزارش در «%1» نوشته نشد.").arg(reportsFolder())
                : QStringLiteral("چاپ گزارش در چاپگر «%1» انجام نشد.").arg(printer_->printerName());
        return false;
    }
    // A printer job is complete at this point; a PDF still has to take its final name.
    return !toPdf_ || placePdf();
}

QString ReportDestination::reportsFolder()
{
    return ProgramPaths::reportsFolder();
}

// The folder is made, owner-only, when it is missing; the report is written beside its final
// place under a temporary name.
bool ReportDestination::preparePdf()
{
    const QString folder = reportsFolder();
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder)) {
            error_ = QStringLiteral("پوشه گزارش‌ها («%1») ساخته نشد.")
                         .arg(folder);
            return false;
        }
        // Permissions are set only on a folder made here; an existing folder keeps its own.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // QTemporaryFile fills in the XXXXXX. The file lives in the reports folder itself, so placing
    // it moves it within one folder.
    partial_ = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.report-XXXXXX.part"));
    if (!partial_->open()) {
        error_ = QStringLiteral("در پوشه «%1» نمی‌توان نوشت.").arg(folder);
        return false;
    }
    // Closed so the printer can write to it by name; the object still owns the file and removes it
    // on destruction unless told otherwise.
    partial_->close();
    printer_->setOutputFileName(partial_->fileName());
    return true;
}

QString ReportDestination::datedName(int attempt) const
{
    const QDateTime now = QDateTime::currentDateTime();
    QString name =
        QStringLiteral("%1-%2-%3")
            .arg(documentName_, SolarHijriDate(now, 4), now.toString(QStringLiteral("HHmmss")));
    if (attempt > 1)
        name += QStringLiteral("-%1").arg(attempt);
    return name + QStringLiteral(".pdf");
}

// The finished file takes the first free dated name; an existing report is never replaced.
bool ReportDestination::placePdf()
{
    // Restricts the finished file to its owner before it becomes visible under its final name.
    QFile::setPermissions(partial_->fileName(), QFile::ReadOwner | QFile::WriteOwner);
    for (int attempt = 1; attempt <= NameAttempts; ++attempt) {
        const QString target = QDir(reportsFolder()).absoluteFilePath(datedName(attempt));
        if (QFileInfo::exists(target))
            continue;
        if (DurableFile::replace(partial_->fileName(), target)) {
            // The file now lives under its final name, so the temporary object must no longer
            // remove it.
            partial_->setAutoRemove(false);
            pdfPath_ = target;
            return true;
        }
    }
    // Every one of the 100 names was taken or refused; the temporary file is still removed when
    // the destination is destroyed.
    error_ = QStringLiteral("پرونده گزارش در «%1» نام‌گذاری نشد.")
                 .arg(reportsFolder());
    return false;
}
