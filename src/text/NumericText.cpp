#include "text/NumericText.h"

double numericValue(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    const qsizetype start = i;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        ++i;
    const auto isAsciiDigit = [&](qsizetype at) {
        return at < n && text[at] >= QLatin1Char('0') && text[at] <= QLatin1Char('9');
    };
    // Counts whole and fractional digits together, so "-" or "." alone gives 0 while ".5" gives
    // 0.5; only ASCII digits count here. Example: "  -3.5kg" starts at '-', ends before 'k' and
    // gives -3.5.
    qsizetype digits = 0;
    while (isAsciiDigit(i)) {
        ++i;
        ++digits;
    }
    if (i < n && text[i] == QLatin1Char('.')) {
        ++i;
        while (isAsciiDigit(i)) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok ? value : 0.0;
}

bool isPlainWholeNumber(const QString& text, int* value)
{
    // Nine digits at most keeps the value inside int (999999999 fits), so toInt cannot overflow.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    if (value)
        *value = text.toInt();
    return true;
}

namespace {

constexpr char16_t PersianZero = 0x06F0;
constexpr char16_t ArabicIndicZero = 0x0660;

// A digit in any of the three scripts becomes zero plus its value (Persian five with zero '0'
// becomes '5'); every other character is copied unchanged.
QString withDigitsFrom(const QString& text, char16_t zero)
{
    QString written = text;
    for (QChar& c : written) {
        const int value = digitValue(c);
        if (value >= 0)
            c = QChar(static_cast<char16_t>(zero + value));
    }
    return written;
}

} // namespace

int digitValue(QChar c)
{
    for (const char16_t zero : {char16_t(u'0'), PersianZero, ArabicIndicZero}) {
        if (c.unicode() >= zero && c.unicode() <= zero + 9)
            return c.unicode() - zero;
    }
    return -1;
}

QString asciiDigits(const QString& text)
{
    return withDigitsFrom(text, u'0');
}

QStringList digitScriptSpellings(const QString& code)
{
    // Example: a typed Persian "۱۲" gives "۱۲", "12", then "١٢"; the all-Persian spelling equals
    // the typed one and is skipped.
    QStringList spellings{code};
    for (const char16_t zero : {char16_t(u'0'), PersianZero, ArabicIndicZero}) {
        const QString spelling = withDigitsFrom(code, zero);
        if (!spellings.contains(spelling))
            spellings << spelling;
    }
    return spellings;
}
