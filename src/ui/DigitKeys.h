#pragma once

class QKeyEvent;
class QLineEdit;
class QString;

// The rule of the boxes that take only digits (age, item number): Backspace, Enter and the
// digits pass — ASCII, Persian and Arabic-Indic, so the Persian keyboard's own digits too —,
// and so do keys that type no character into the box (arrows, Shift, function keys, Tab,
// shortcuts with Ctrl). Any other key that types a character is refused, control characters
// such as Escape included.
bool passesDigitsOnly(const QKeyEvent& key);

// Whether text holds digits only, in any of those scripts (the empty text does).
bool isAllDigits(const QString& text);

// The box writes every digit that reaches it (typed, pasted, set) as its ASCII digit, and
// refuses nothing itself.
void foldDigitsInto(QLineEdit* box);

// The box holds at most maxDigits digits and nothing else, written as ASCII digits: pasted or
// dropped text that is not all digits is refused as a typed key is.
void takeDigitsOnly(QLineEdit* box, int maxDigits);
