#include "ui/EvenlyWrappedLabel.h"

#include <QPainter>
#include <QStyle>

// The narrowest width that holds the text in no more lines than the whole width does.
int EvenlyWrappedLabel::evenWidth() const
{
    const int room = contentsRect().width();
    const QFontMetrics metrics(font());
    const auto linesAt = [&](int width) {
        return metrics.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text())
                   .height() /
               metrics.lineSpacing();
    };
    const int whole = metrics.horizontalAdvance(text());
    if (whole <= room)
        return room;
    const int lines = linesAt(room);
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
                          palette(), isEnabled(), text(), foregroundRole());
}
