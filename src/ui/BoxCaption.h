#pragma once

class QLabel;
class QRect;
class QString;
class QWidget;

// The caption of the box to its left, beside it in the box's parent. Captions are written to be
// drawn left to right (" :نام"): so drawn and set against the box's side of their place, their
// colon meets the box and each reads as that box's caption. A screen reader hears the caption
// as the box's label, by its words alone ("نام"): the colon stays on screen.
QLabel* boxCaption(const QString& text, QWidget* box, const QRect& place);

// The words of a caption, without the blanks and colons it is drawn with.
QString captionWords(const QString& caption);
