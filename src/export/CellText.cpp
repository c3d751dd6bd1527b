#include "export/CellText.h"

#include <algorithm>

namespace CellText {

namespace {

// Characters a spreadsheet may skip, or show as nothing, before it reads a formula: NUL and
// the other control characters (tab, CR, LF among them), the invisible format characters
// (direction marks, the byte-order mark, joiners) and every kind of blank.
bool isSkippable(QChar c)
{
    switch (c.category()) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

bool looksLikeFormula(const QString& text)
{
    // Most texts start with a printable ASCII character: that one decides.
    if (!text.isEmpty() && text.front().unicode() > u' ' && text.front().unicode() < 0x7F) {
        const char16_t first = text.front().unicode();
        return first == u'=' || first == u'+' || first == u'-' || first == u'@';
    }
    // The signs that start a formula, and their full-width forms.
    static const QString starts = QStringLiteral("=+-@\uFF1D\uFF0B\uFF0D\uFF20");
    const auto first = std::find_if_not(text.cbegin(), text.cend(), isSkippable);
    return first != text.cend() && starts.contains(*first);
}

QString withoutNul(const QString& text)
{
    if (!text.contains(QChar(0)))
        return text;
    QString clean = text;
    return clean.replace(QChar(0), QChar(QChar::ReplacementCharacter));
}

QString neutralised(const QString& text)
{
    return looksLikeFormula(text) ? QLatin1Char('\'') + text : text;
}

QByteArray boundedUtf8(const QString& text, int maxBytes)
{
    QByteArray bytes = withoutNul(text).toUtf8();
    if (bytes.size() <= maxBytes)
        return bytes;
    int end = maxBytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(bytes.at(end)) & 0xC0) == 0x80)
        --end;
    bytes.truncate(end);
    return bytes;
}

std::optional<double> wholeNumber(const QString& text)
{
    // The usual short numbers are read here: a minus only before a digit other than 0, no
    // leading 0, at most 18 digits (within a 64-bit number); anything else as below.
    const qsizetype sign = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    const qsizetype digits = text.size() - sign;
    if (digits > 0 && digits <= 18) {
        qint64 value = 0;
        for (qsizetype i = sign; i < text.size(); ++i) {
            const char16_t unit = text.at(i).unicode();
            if (unit < u'0' || unit > u'9')
                return std::nullopt;
            value = value * 10 + (unit - u'0');
        }
        if (text.at(sign) == QLatin1Char('0') && (digits > 1 || sign == 1))
            return std::nullopt;
        return static_cast<double>(sign ? -value : value);
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || QString::number(value) != text)
        return std::nullopt;
    return static_cast<double>(value);
}

} // namespace CellText
