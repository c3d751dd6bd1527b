#pragma once

class QLineEdit;
class QString;
class QWidget;

// The screen's hidden box (named boxName) that shows the stored theme number, following it when
// it changes. A view only: the screen applies its theme from the settings, never from the box.
QLineEdit* themeBox(QWidget* screen, const QString& boxName);
