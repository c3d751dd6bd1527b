#include "ui/NarrowButton.h"

#include <QPushButton>

void keepCaptionRoom(QPushButton* button)
{
    // A widget's own style sheet wins over its window's theme, for every state.
    button->setStyleSheet(QStringLiteral("padding-left: 0px; padding-right: 0px;"));
}
