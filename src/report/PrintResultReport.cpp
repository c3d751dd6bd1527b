/*
 * Prints a scale's reports and tells the user how they ended. PrintResultReport reads the
 * signature lines, builds a DataRPrint with the clinic's details, and hands it to printOnto.
 * printOnto begins a ReportDestination, lets DataRPrint draw every row while ReportProgress keeps
 * the windows alive, and then finishes the destination, which puts a PDF in place.
 * PrintTextAndPicture draws a single page through drawTextAndPicture on the same kind of
 * destination. Each failure reaches the user through Notice, and a PDF outcome tells where its
 * file went.
 */
#include "report/PrintResultReport.h"

#include "data/LatestResults.h"
#include "questionnaire/Questionnaire.h"
#include "report/DataRPrint.h"
#include "report/ReportDestination.h"
#include "report/ReportProgress.h"
#include "ui/Notice.h"
#include "ui/StoreWords.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTextOption>

namespace {

void tellWherePdfIs(QWidget* owner, const QString& path)
{
    Notice::tell(owner, QMessageBox::Information, QStringLiteral("گزارش"),
                 QStringLiteral("چاپگری در دسترس نیست؛ گزارش در این پرونده ذخیره شد:\n%1")
                     .arg(QDir::toNativeSeparators(path)));
}

void tellFailure(QWidget* owner, const QString& reason)
{
    Notice::tell(owner, QMessageBox::Critical, Notice::ErrorTitle,
                 QStringLiteral("گزارش چاپ نشد.\n%1").arg(reason));
}

// Draws the report onto the destination, showing progress over owner when it is long; returns
// the reason when it fails. A report stopped by the operator fails with no reason and leaves
// nothing behind.
QString printOnto(QWidget* owner, ReportDestination& destination, LatestResults& rows,
                  DataRPrint& report, bool* stopped)
{
    // The count sizes the progress dialog. A failure in reading the rows returns before the
    // destination is begun, so no print job or file is opened.
    const int total = rows.count();
    if (const Failure failure = rows.failure())
        return QStringLiteral(
                   "نتیجه‌ها از پایگاه داده خوانده نشد.\n") +
               StoreWords::reason(failure);
    QPainter painter;
    if (!destination.begin(painter))
        return destination.error();
    ReportProgress progress(owner, total);
    const auto keepGoing = [&progress](int drawn) { return progress.advance(drawn); };
    // The || short-circuits: finish() takes its last look only when every row was drawn. A stop
    // from keepGoing already makes print() return false.
    if (!report.print(painter, destination.printer(), rows, keepGoing) || !progress.finish()) {
        // Aborting before painter.end() discards the job. finish() is never reached, so the
        // temporary PDF is not renamed and is removed with the destination.
        destination.printer().abort(); // nothing half-printed; a partial PDF is dropped
        painter.end();
        *stopped = progress.stopped();
        // An empty reason is how a stop travels; the caller checks stopped first and stays silent.
        return *stopped ? QString()
                        : QStringLiteral("چاپگر صفحه تازه‌ای نپذیرفت.");
    }
    if (!destination.finish(painter))
        return destination.error();
    return {};
}

// The page of PrintTextAndPicture: heading, lines, then the picture in the rest of the page.
void drawTextAndPicture(QPainter& painter, const QRect& page, const QString& heading,
                        const QList<PrintedField>& fields, const QStringList& lines,
                        const QImage& picture)
{
    painter.setLayoutDirection(Qt::RightToLeft);
    QFont font(QStringLiteral("Nazli"));
    font.setPointSizeF(14);
    painter.setFont(font);
    // The heading box is two 14-point lines tall; with a line spacing of 60, the fields start at
    // 120 below the page top.
    const int step = painter.fontMetrics().lineSpacing();
    int top = page.top();
    painter.drawText(QRect(page.left(), top, page.width(), step * 2), Qt::AlignCenter, heading);
    top += step * 2;
    font.setPointSizeF(9);
    painter.setFont(font);
    const int lineStep = painter.fontMetrics().lineSpacing();
    // On a page 4000 wide the captions take the rightmost 800. The values take the remaining width
    // less one line step, which leaves a gap beside each caption.
    const int captionWidth = page.width() / 5;
    for (const PrintedField& field : fields) {
        // AlignAbsolute keeps AlignRight on the physical right edge even though the layout is
        // right to left.
        painter.drawText(QRect(page.right() - captionWidth, top, captionWidth, lineStep),
                         Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, field.caption);
        // The value's own script decides its direction, so a Latin value reads left to right yet
        // stays right-aligned against its caption.
        const Qt::LayoutDirection direction =
            field.value.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        QTextOption option(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::NoWrap);
        painter.setLayoutDirection(direction);
        painter.drawText(QRectF(page.left(), top, page.width() - captionWidth - lineStep, lineStep),
                         field.value, option);
        // Puts right-to-left back for the next caption and for the free lines below.
        painter.setLayoutDirection(Qt::RightToLeft);
        top += lineStep;
    }
    for (const QString& line : lines) {
        painter.drawText(QRect(page.left(), top, page.width(), lineStep),
                         Qt::AlignRight | Qt::AlignVCenter, line);
        top += lineStep;
    }
    // With no picture, or with text already reaching the page bottom, the page ends here.
    if (picture.isNull() || top >= page.bottom())
        return;
    // One line step is left blank above the picture. The picture is scaled to the remaining room
    // without distortion and centred across the page.
    const QSize room(page.width(), page.bottom() - top - lineStep);
    const QSize size = picture.size().scaled(room, Qt::KeepAspectRatio);
    painter.drawImage(
        QRect(QPoint(page.left() + (page.width() - size.width()) / 2, top + lineStep), size),
        picture);
}

} // namespace

ReportOutcome PrintTextAndPicture(QWidget* owner, const Questionnaire& scale,
                                  const QString& heading, const QList<PrintedField>& fields,
                                  const QStringList& lines, const QImage& picture)
{
    ReportDestination destination(scale.shortName);
    QPainter painter;
    QString failure;
    if (!destination.begin(painter)) {
        failure = destination.error();
    } else {
        // The page rectangle is the whole paint device, as wide and tall as the printer reports
        // it.
        drawTextAndPicture(painter,
                           QRect(0, 0, painter.device()->width(), painter.device()->height()),
                           heading, fields, lines, picture);
        if (!destination.finish(painter))
            failure = destination.error();
    }
    if (!failure.isEmpty()) {
        tellFailure(owner, failure);
        return {};
    }
    // pdfPath() stays empty when the page went to a printer, so the outcome's path is set only for
    // a PDF.
    if (destination.toPdf())
        tellWherePdfIs(owner, destination.pdfPath());
    // The outcome counts the free text lines, not the fields.
    return {true, destination.pdfPath(), static_cast<int>(lines.size())};
}

ReportOutcome PrintResultReport(QWidget* owner, const Questionnaire& scale, const ResultRows& rows,
                                const QString& clinicName, const QString& clinicAddress)
{
    DataRPrint report(scale);
    report.setClinic(clinicName, clinicAddress);
    SignatureLines signatures;
    // Signatures are read before any destination exists, so a failure here leaves no job or file
    // behind.
    if (const Failure failure = signatures.read(scale)) {
        tellFailure(owner, StoreWords::told(failure));
        return {};
    }
    report.setSignatures(signatures);
    ReportDestination destination(scale.shortName);
    LatestResults results(rows, scale);
    bool stopped = false;
    const QString failure = printOnto(owner, destination, results, report, &stopped);
    // A stopped report returns an empty outcome with no notice, as the header promises.
    if (stopped)
        return {};
    if (!failure.isEmpty()) {
        tellFailure(owner, failure);
        return {};
    }
    if (destination.toPdf())
        tellWherePdfIs(owner, destination.pdfPath());
    // The outcome's line count is the number shown on the last detail line.
    return {true, destination.pdfPath(), report.rowCounter()};
}
