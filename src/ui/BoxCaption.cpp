/*
 * Makes a plain-text caption label beside a box, buddied to it, whose accessible name is the
 * caption without its edge blanks and colons.
 */
#include "ui/BoxCaption.h"

#include <QLabel>
#include <QRegularExpression>

QLabel* boxCaption(const QString& text, QWidget* box, const QRect& place)
{
    auto* label = new QLabel(text, box->parentWidget());
    label->setTextFormat(Qt::PlainText);
    label->setLayoutDirection(Qt::LeftToRight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    label->setGeometry(place);
    label->setBuddy(box);
    label->setAccessibleName(captionWords(text));
    return label;
}

QString captionWords(const QString& caption)
{
    // Only the runs at the two ends are removed: " :Name" gives "Name", and a colon inside the
    // caption stays.
    static const QRegularExpression ends(QStringLiteral("^[\\s:]+|[\\s:]+$"));
    return QString(caption).remove(ends);
}
