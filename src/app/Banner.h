#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

// The main window's banner, drawn at run time.
namespace Banner {
QPixmap picture(const QSize& size);
// The words drawn in the picture, for a screen reader.
QString spokenText();
} // namespace Banner
