#pragma once

#include <QString>
#include <QStringList>

// The numeric value of a text as the screens read numbers held in text boxes: the numeral at
// the start (leading blanks skipped, an optional sign, digits, an optional fraction), anything
// after it ignored; 0 when the text does not begin with a numeral.
double numericValue(const QString& text);

// Whether text is exactly a whole number in decimal digits (no sign, blanks or other signs),
// and its value in *value.
bool isPlainWholeNumber(const QString& text, int* value = nullptr);

// The decimal digits an operator types: ASCII 0-9, Persian (U+06F0-06F9) and Arabic-Indic
// (U+0660-0669). The value 0 to 9 of such a digit, -1 for any other character.
int digitValue(QChar c);

// The text with every Persian and Arabic-Indic digit written as its ASCII digit.
QString asciiDigits(const QString& text);

// The spellings under which a code is looked up: codes that differ only in the script of their
// digits are one code. The code as typed comes first, then the code with all its digits ASCII,
// all Persian and all Arabic-Indic; each spelling once (a code without digits has one).
QStringList digitScriptSpellings(const QString& code);
