#include "report/DataRPrint.h"

#include "calendar/SolarHijriDate.h"
#include "data/LatestResults.h"
#include "questionnaire/Questionnaires.h"
#include "questionnaire/ScaleDefinition.h"
#include "text/LatinRuns.h"
#include "ui/Fonts.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QVarLengthArray>
#include <QtMath>

#include <optional>

namespace {

constexpr int ReportWidth = 9512;
constexpr int ReportHeaderHeight = 1830;
constexpr int PageHeaderHeight = 510;
constexpr int DetailHeight = 378;
constexpr int ReportFooterHeight = 387;
// The lines under the footer naming the scale's definition.
constexpr int DefinitionLineHeight = 330;
constexpr int DefinitionLinesHeight = 2 * DefinitionLineHeight;
// The code's column, whose text is never cut.
constexpr int CodeColumn = 1;
constexpr double TwipsPerInch = 1440.0;
// Free text stands this far inside its place; the text of a grid cell stands further from the
// cell's rules, so that it never touches them.
constexpr int Padding = 40;
constexpr int CellPadding = 90;

// One column of the table, right to left: its heading in the page header, how its values align
// in the detail lines.
struct Column
{
    QString heading;
    Qt::Alignment alignment;
};

const QList<Column>& columns()
{
    const Qt::Alignment centred = Qt::AlignCenter;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    static const QList<Column> table{
        {QStringLiteral("رديف"), centred},  {QStringLiteral("کد"), centred},
        {QStringLiteral("نام "), right},    {QStringLiteral("نام خانوادگي"), right},
        {QStringLiteral("گروه"), centred},  {QStringLiteral("نمره"), centred},
        {QStringLiteral("توضيحات"), right},
    };
    return table;
}

// Where the grid is ruled: the outer edges and the borders between the columns.
const QList<int>& ruleLines()
{
    static const QList<int> lines{0, 4851, 5417, 6110, 7244, 8378, 8945, ReportWidth};
    return lines;
}

// The room for the text of a column's cells: between its two rules, padded from both.
QRectF cellText(qsizetype column, int top, int height)
{
    const qsizetype right = ruleLines().size() - 1 - column;
    const int left = ruleLines().at(right - 1);
    return QRectF(left + CellPadding, top, ruleLines().at(right) - left - 2 * CellPadding, height);
}

// Fonts are sized in twips, the painter's unit: one point is twenty twips.
QFont inTwips(QFont font)
{
    font.setPixelSize(qRound(font.pointSizeF() * 20));
    return font;
}

} // namespace

// One detail line: its texts right to left, and the code broken over lines when it must be.
struct DataRPrint::DetailLine
{
    QStringList values;
    std::optional<WrappedCellText> code;
    int height = DetailHeight;
};

DataRPrint::DataRPrint(const Questionnaire& scale)
    : headingFont_(inTwips(Fonts::nazanin(11))), detailFont_(inTwips(Fonts::nazanin(11, false))),
      titleFont_(inTwips(Fonts::titr(14))), clinicFont_(inTwips(Fonts::titr(16))), scale_(scale),
      scorer_(scale)
{}

// What the comment of an administration with unanswered items says in place of a band.
QString DataRPrint::incompleteNote(int answered) const
{
    return QStringLiteral("آزمون ناقص: %1 پرسش از %2 پاسخ داده شده")
        .arg(answered)
        .arg(scale_.itemCount());
}

// The comment column: the band of a complete administration, how many items were answered of an
// incomplete one. An installed scale's band is followed by the number of its items answered.
QString DataRPrint::commentOf(int score, int answered) const
{
    if (answered != scale_.itemCount())
        return incompleteNote(answered);
    if (scale_.id == Questionnaires::GeriatricDepressionId)
        return scale_.bandText(score);
    return QStringLiteral("%1 (%2 پرسش از %3 پاسخ داده شده)")
        .arg(scale_.bandText(score))
        .arg(answered)
        .arg(scale_.itemCount());
}

void DataRPrint::setClinic(const QString& name, const QString& address)
{
    clinicName_ = name;
    clinicAddress_ = address;
}

bool DataRPrint::print(QPainter& painter, QPagedPaintDevice& device, LatestResults& rows,
                       const std::function<bool(int drawn)>& keepGoing)
{
    rowCounter_ = 0;
    y_ = 0;
    detailCells_.clear();
    for (qsizetype i = 0; i < columns().size(); ++i) {
        detailCells_.emplace_back(CellStyle{detailFont_, columns()[i].alignment, Qt::RightToLeft},
                                  cellText(i, 0, DetailHeight).size());
    }
    placeOnPage(painter, device);
    drawReportHeader(painter);
    drawPageHeader(painter);
    ResultLine row;
    while (rows.next(&row)) {
        const DetailLine line = detailOf(painter, row);
        if (!ensureRoom(painter, device, line.height))
            return false;
        drawDetail(painter, line);
        if (!drawSignature(painter, device, row.code))
            return false;
        if (keepGoing && !keepGoing(rowCounter_))
            return false;
    }
    if (!ensureRoom(painter, device, ReportFooterHeight))
        return false;
    drawReportFooter(painter);
    if (!ensureRoom(painter, device, DefinitionLinesHeight))
        return false;
    drawDefinitionLines(painter);
    return true;
}

// Twips become device pixels; a page narrower than the report shrinks it to fit, a wider one
// centres it.
void DataRPrint::placeOnPage(QPainter& painter, const QPagedPaintDevice& device)
{
    const QRect paintRect = device.pageLayout().paintRectPixels(device.logicalDpiX());
    const double twipsToPixels = device.logicalDpiX() / TwipsPerInch;
    const double pageWidth = paintRect.width() / twipsToPixels;
    const double fit = qMin(1.0, pageWidth / ReportWidth);
    const double scale = twipsToPixels * fit;
    painter.resetTransform();
    painter.translate(qMax(0.0, (paintRect.width() - ReportWidth * scale) / 2), 0);
    painter.scale(scale, device.logicalDpiY() / TwipsPerInch * fit);
    pageHeight_ =
        static_cast<int>(paintRect.height() / (device.logicalDpiY() / TwipsPerInch * fit));
}

// Starts a new page, headed by the column headings, when the next section does not fit.
bool DataRPrint::ensureRoom(QPainter& painter, QPagedPaintDevice& device, int height)
{
    if (y_ + height <= pageHeight_)
        return true;
    if (!device.newPage())
        return false;
    y_ = 0;
    drawPageHeader(painter);
    return true;
}

void DataRPrint::drawReportHeader(QPainter& painter)
{
    painter.fillRect(QRect(0, y_, ReportWidth, 1827), QColor(192, 192, 192));
    drawText(painter, {1386, 6105}, y_ + 189, 510, clinicName_, clinicFont_, Qt::AlignCenter,
             Qt::RightToLeft);
    // The built-in title was laid out left to right; a scale's own title reads in its own
    // direction.
    drawText(painter, {1449, 6105}, y_ + 882, 510, scale_.reportTitle, titleFont_, Qt::AlignCenter,
             scale_.reportTitle.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    y_ += ReportHeaderHeight;
}

void DataRPrint::drawPageHeader(QPainter& painter)
{
    painter.fillRect(QRect(0, y_, ReportWidth, 504), QColor(224, 224, 224));
    for (qsizetype i = 0; i < columns().size(); ++i) {
        drawCellText(painter, cellText(i, y_, PageHeaderHeight), columns()[i].heading,
                     {headingFont_, Qt::AlignCenter, Qt::LeftToRight});
    }
    drawRules(painter, y_, PageHeaderHeight, true);
    y_ += PageHeaderHeight;
}

QString DataRPrint::myf_Format()
{
    ++rowCounter_;
    return QString::number(rowCounter_);
}

// The line of a result row: its number, the subject, and the score and band of the latest
// answers (how many were answered, when not all).
DataRPrint::DetailLine DataRPrint::detailOf(QPainter& painter, const ResultLine& row)
{
    DetailLine line;
    line.values << myf_Format() << row.code << row.firstName << row.lastName << row.group;
    const int score = scorer_.score(row.answers);
    const int answered = scale_.answeredCount(row.answers);
    line.values << QString::number(score) << commentOf(score, answered);
    const QString& code = line.values.at(CodeColumn);
    const QRectF codeCell = cellText(CodeColumn, 0, DetailHeight);
    const CellStyle& codeStyle = detailCells_[std::size_t{CodeColumn}].style();
    if (!fitsInCell(code, codeStyle, codeCell.width())) {
        // Room for the code's lines on a page of its own, below the headings.
        const int most = pageHeight_ - PageHeaderHeight - 2 * Padding;
        line.code.emplace(painter.device(), code, codeStyle, codeCell.width(), most);
        line.height = std::max(DetailHeight, qCeil(line.code->height()) + 2 * Padding);
    }
    return line;
}

// The cells of a taller line stand in its middle, as the single lines do in theirs.
void DataRPrint::drawDetail(QPainter& painter, const DetailLine& line)
{
    const int middle = y_ + (line.height - DetailHeight) / 2;
    for (int i = 0; i < columns().size(); ++i) {
        if (i == CodeColumn && line.code) {
            line.code->draw(painter, cellText(i, y_, line.height));
            continue;
        }
        detailCells_[static_cast<std::size_t>(i)].draw(painter, cellText(i, middle, 0).topLeft(),
                                                       line.values.at(i));
    }
    drawRules(painter, y_, line.height, false);
    y_ += line.height;
}

// A signed result's line under its subject's line: who signed it, when and what it means.
bool DataRPrint::drawSignature(QPainter& painter, QPagedPaintDevice& device, const QString& code)
{
    const QString text = signatures_.lineFor(code);
    if (text.isEmpty())
        return true;
    if (!ensureRoom(painter, device, DetailHeight))
        return false;
    drawText(painter, {0, ReportWidth}, y_, DetailHeight, text, detailFont_,
             Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter, Qt::RightToLeft);
    const int bottom = y_ + DetailHeight;
    painter.setPen(QPen(Qt::black, 10));
    const QLine edges[] = {{0, y_, 0, bottom},
                           {ReportWidth, y_, ReportWidth, bottom},
                           {0, bottom, ReportWidth, bottom}};
    painter.drawLines(edges, 3);
    y_ = bottom;
    return true;
}

void DataRPrint::drawReportFooter(QPainter& painter)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    y_ += 40;
    drawText(painter, {8945, 555}, y_, ReportFooterHeight, QStringLiteral(":آدرس"), headingFont_,
             right, Qt::LeftToRight);
    // A phone number or a postcode in the address keeps its own order.
    drawText(painter, {3906, 5040}, y_, ReportFooterHeight, isolatedLatinRuns(clinicAddress_),
             detailFont_, right, Qt::RightToLeft);
    const QString credit = QStringLiteral("تهیه‌شده با Senvora در ") +
                           SolarHijriDate(QDateTime::currentDateTime(), 0);
    drawText(painter, {252, 4164}, y_, ReportFooterHeight, credit, detailFont_, Qt::AlignCenter,
             Qt::RightToLeft);
    y_ += ReportFooterHeight;
}

// Under the footer, the definition the scores were counted by: the scale's id and version, and
// the checksum of its definition.
void DataRPrint::drawDefinitionLines(QPainter& painter)
{
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
    const QString checksum =
        scale_.checksum.isEmpty() ? ScaleDefinition::checksumOf(scale_) : scale_.checksum;
    const QStringList lines{QStringLiteral("مقیاس %1، نسخه %2").arg(scale_.id, scale_.version),
                            QStringLiteral("چکیده تعریف مقیاس (SHA-256): %1").arg(checksum)};
    for (const QString& line : lines) {
        drawText(painter, {252, ReportWidth - 252}, y_, DefinitionLineHeight, line, detailFont_,
                 right, Qt::RightToLeft);
        y_ += DefinitionLineHeight;
    }
}

void DataRPrint::drawRules(QPainter& painter, int top, int height, bool withTop)
{
    QVarLengthArray<QLine, 10> lines;
    for (int x : ruleLines())
        lines.append(QLine(x, top, x, top + height));
    if (withTop)
        lines.append(QLine(0, top, ReportWidth, top));
    lines.append(QLine(0, top + height, ReportWidth, top + height));
    painter.setPen(QPen(Qt::black, 10));
    painter.drawLines(lines.constData(), static_cast<int>(lines.size()));
}

// The designed captions keep the left-to-right reading they were laid out in (":آدرس" reads
// as the caption of the address to its left); entered data reads right to left. A text wider
// than its field is set smaller, and cut short only when even that does not fit.
void DataRPrint::drawText(QPainter& painter, Cell cell, int top, int height, const QString& text,
                          const QFont& font, Qt::Alignment alignment, Qt::LayoutDirection direction)
{
    drawCellText(painter, QRectF(cell.left + Padding, top, cell.width - 2 * Padding, height), text,
                 {font, alignment, direction});
}
