/*
 * Draws the main window's banner into a pixmap of the asked size. The background is a horizontal
 * blue gradient with faint diagonal stripes. The product name is drawn on the left and the Persian
 * invitation is right-aligned. spokenText joins the same two strings, so a screen reader hears
 * what is drawn.
 */
#include "app/Banner.h"

#include "ui/Fonts.h"

#include <QLinearGradient>
#include <QPainter>

namespace Banner {
namespace {

const QString productName = QStringLiteral("Senvora");
const QString invitation = QStringLiteral("سنجش افسردگی سالمندان — ورود به وبگاه");

} // namespace

QPixmap picture(const QSize& size)
{
    QPixmap pixmap(size);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, QColor(18, 52, 96));
    gradient.setColorAt(1, QColor(44, 126, 160));
    painter.fillRect(pixmap.rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 60));
    // Starting at minus the height lets the first 45-degree stripes still cross the left edge.
    // With height 40, x runs from -40 in steps of 14, and each stripe rises 40 pixels over 40.
    for (int x = -size.height(); x < size.width(); x += 14)
        painter.drawLine(x, size.height(), x + size.height(), 0);
    painter.setPen(Qt::white);
    painter.setFont(Fonts::titr(14));
    const QRect left = pixmap.rect().adjusted(12, 0, -pixmap.width() / 2, 0);
    // AlignAbsolute keeps left meaning left even though the application's layout is right-to-left.
    painter.drawText(left, Qt::AlignVCenter | Qt::AlignLeft | Qt::AlignAbsolute, productName);
    painter.setFont(Fonts::nazanin(11));
    // The two text areas overlap in the middle third. The name keeps the left half, and the
    // invitation starts one third in from the left.
    const QRect right = pixmap.rect().adjusted(pixmap.width() / 3, 0, -12, 0);
    painter.drawText(right, Qt::AlignVCenter | Qt::AlignRight | Qt::AlignAbsolute, invitation);
    return pixmap;
}

QString spokenText()
{
    return productName + QStringLiteral("، ") + invitation;
}

} // namespace Banner
