#pragma once

class QString;
class QWidget;

// The screens' input box: a modal box over owner with a title and a prompt, wide enough to
// show its whole title; a screen reader calls its typing line by the spoken name. Returns the
// typed text, or the empty text when cancelled. A hidden text (a password) shows as dots.
QString inputBox(QWidget* owner, const QString& title, const QString& prompt,
                 const QString& spokenName, bool hidden = false);
