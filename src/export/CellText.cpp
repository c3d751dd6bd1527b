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
    // The signs that start a formula, and their full-width forms.
    static const QString starts = QStringLiteral("=+-@\uFF1D\uFF0B\uFF0D\uFF20");
    const auto first = std::find_if_not(text.cbegin(), text.cend(), isSkippable);
    return first != text.cend() && starts.contains(*first);
}

QString withoutNul(const QString& text)
{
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
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || QString::number(value) != text)
        return std::nullopt;
    return static_cast<double>(value);
}

} // namespace CellText
