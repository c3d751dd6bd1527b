/*
 * Keeps a line edit's layout direction matched to its text, set once now and again on each text
 * change.
 */
#include "ui/LineDirection.h"

#include "text/LatinRuns.h"

#include <QLineEdit>

namespace {

void takeDirectionOf(QLineEdit* box, const QString& text)
{
    // Empty text counts as left to right.
    box->setLayoutDirection(readsLeftToRight(text) || text.isEmpty() ? Qt::LeftToRight
                                                                     : Qt::RightToLeft);
}

} // namespace

void followTextDirection(QLineEdit* box)
{
    if (!box)
        return;
    takeDirectionOf(box, box->text());
    QObject::connect(box, &QLineEdit::textChanged, box,
                     [box](const QString& text) { takeDirectionOf(box, text); });
}
