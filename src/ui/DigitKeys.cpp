#include "ui/DigitKeys.h"

#include "text/NumericText.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>

namespace {

// A key that types no character into the box: arrows, Shift, function keys, moving the focus,
// and shortcuts such as copy and paste.
bool typesNoCharacter(const QKeyEvent& key)
{
    return key.text().isEmpty() || key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab ||
           (key.modifiers() & Qt::ControlModifier) != 0;
}

bool isDigitKey(const QKeyEvent& key)
{
    const QString text = key.text();
    return text.size() == 1 && isAllDigits(text);
}

// Rewrites the box's text with ASCII digits as it changes; with digitsOnly, text that holds
// anything else is refused.
class AsciiDigits : public QValidator
{
  public:
    AsciiDigits(bool digitsOnly, QObject* parent) : QValidator(parent), digitsOnly_(digitsOnly) {}

    State validate(QString& input, int&) const override
    {
        input = asciiDigits(input);
        return !digitsOnly_ || isAllDigits(input) ? Acceptable : Invalid;
    }

  private:
    bool digitsOnly_;
};

} // namespace

bool passesDigitsOnly(const QKeyEvent& key)
{
    switch (key.key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return true;
    default:
        return typesNoCharacter(key) || isDigitKey(key);
    }
}

bool isAllDigits(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return digitValue(c) >= 0; });
}

void foldDigitsInto(QLineEdit* box)
{
    box->setValidator(new AsciiDigits(false, box));
}

void takeDigitsOnly(QLineEdit* box, int maxDigits)
{
    box->setMaxLength(maxDigits);
    box->setValidator(new AsciiDigits(true, box));
}
