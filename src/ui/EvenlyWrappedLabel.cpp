/*
 * Paints the label's text wrapped inside a centred width that is narrowed as far as the line count
 * allows, after making the blank before a Persian or Latin comma non-breaking in a drawn copy
 * only.
 */
#include "ui/EvenlyWrappedLabel.h"

#include <QPainter>
#include <QStyle>

// The text as drawn: the blank before a comma does not break.
QString EvenlyWrappedLabel::shownText() const
{
    QString shown = text();
    for (const QChar comma : {QChar(0x060C), QChar(u',')})
        shown.replace(QString(QLatin1Char(' ')) + comma, QString(QChar(0x00A0)) + comma);
    return shown;
}

// The narrowest width that holds the text in no more lines than the whole width does.
int EvenlyWrappedLabel::evenWidth() const
{
    const int room = contentsRect().width();
    const QFontMetrics metrics(font());
    const QString shown = shownText();
    const auto linesAt = [&](int width) {
        return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, shown).height() /
               metrics.lineSpacing();
    };
    const int whole = metrics.horizontalAdvance(shown);
    // Text that fits on one line keeps the whole width.
    if (whole <= room)
        return room;
    const int lines = linesAt(room);
    // Starts from an even share and widens one average character at a time until no extra line is
    // needed: a 900-pixel text that takes 3 lines in 400 pixels starts at 300.
    int width = whole / std::max(1, lines);
    while (width < room && linesAt(width) > lines)
        width += metrics.averageCharWidth();
    return std::min(width, room);
}

void EvenlyWrappedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    QRect place(0, 0, evenWidth(), contentsRect().height());
    place.moveCenter(contentsRect().center());
    style()->drawItemText(&painter, place,
                          static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment()) |
                                           Qt::TextWordWrap),
                          palette(), isEnabled(), shownText(), foregroundRole());
}
