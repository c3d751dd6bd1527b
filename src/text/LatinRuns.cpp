#include "text/LatinRuns.h"

#include <QRegularExpression>

namespace {

constexpr QChar LeftToRightIsolate(0x2066);
constexpr QChar PopDirectionalIsolate(0x2069);

// A letter or digit that reads left to right.
bool isLatin(QChar c)
{
    return c.direction() == QChar::DirL || c.direction() == QChar::DirEN;
}

// A bracket or quote: it belongs to the text around the run, which mirrors it as it needs.
bool isBracketOrQuote(QChar c)
{
    switch (c.category()) {
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
        return true;
    default:
        return c == u'"' || c == u'\'' || c == u'`';
    }
}

// An ASCII sign that may stand inside a run, or open it.
bool isAsciiSign(QChar c)
{
    return c.unicode() < 0x80 && !c.isLetterOrNumber() && !c.isSpace() && c.isPrint() &&
           !isBracketOrQuote(c);
}

bool joinsRun(QChar c)
{
    return isLatin(c) || isAsciiSign(c) || c == u' ';
}

// Where a run that has its first Latin character at first starts: before the ASCII signs that
// open it, when they begin a word.
qsizetype runStart(const QString& text, qsizetype first)
{
    qsizetype start = first;
    while (start > 0 && isAsciiSign(text[start - 1]))
        --start;
    if (start == first)
        return first;
    const bool wordStart =
        start == 0 || text[start - 1].isSpace() || isBracketOrQuote(text[start - 1]);
    return wordStart ? start : first;
}

} // namespace

QString isolatedLatinRuns(const QString& text)
{
    QString drawn;
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        if (!isLatin(text[i])) {
            ++i;
            continue;
        }
        const qsizetype start = runStart(text, i);
        qsizetype end = i + 1; // one past the last Latin character of the run
        for (qsizetype j = end; j < text.size() && joinsRun(text[j]); ++j) {
            if (isLatin(text[j]))
                end = j + 1;
        }
        drawn += QStringView(text).mid(copied, start - copied);
        drawn += LeftToRightIsolate;
        drawn += QStringView(text).mid(start, end - start);
        drawn += PopDirectionalIsolate;
        copied = end;
        i = end;
    }
    drawn += QStringView(text).mid(copied);
    return drawn;
}

bool readsLeftToRight(const QString& line)
{
    static const QRegularExpression pathRoot(QStringLiteral(R"(^(/|\\\\|[A-Za-z]:[\\/]))"));
    if (pathRoot.match(line).hasMatch())
        return true;
    for (const QChar c : line) {
        switch (c.direction()) {
        case QChar::DirL:
            return true;
        case QChar::DirR:
        case QChar::DirAL:
            return false;
        default:
            break;
        }
    }
    return false;
}
