/*
 * Words a scale definition's problems from one table that gives each kind a Persian and an English
 * template. The kind's row is found by a linear search, and its %1 and %2 are filled with the
 * problem's field and detail in a single pass. A kind with no row yields the empty text. The
 * Persian ends with a full stop, and the English does not.
 */
#include "ui/ScaleDefinitionText.h"

#include <QDir>

namespace ScaleDefinitionText {

namespace {

using Kind = DefinitionProblem::Kind;

// One row of the table, pairing a problem kind with its two templates. A template may use %1, %2,
// both or neither, and the two languages need not use the same markers.
struct Wording
{
    Kind kind;
    const char16_t* persian; // %1: the field, %2: the detail
    const char* english;
};

// The field holding a path is shown as the file's path.
const Wording Wordings[] = {
    {Kind::Unreadable, u"پرونده «%1» خوانده نشد: %2", "file %1 cannot be read: %2"},
    {Kind::NotRegularFile, u"«%1» پرونده معمولی نیست (پوشه، لوله یا دستگاه است) و خوانده نشد",
     "%1 is not a regular file (a folder, a pipe or a device)"},
    {Kind::TooLarge,
     u"پرونده «%1» بزرگ‌تر از %2 بایت است و خوانده نشد",
     "file %1 is larger than %2 bytes"},
    {Kind::NotUtf8,
     u"تعریف مقیاس با نویسه‌های UTF-8 نوشته نشده است",
     "the definition is not UTF-8 text"},
    {Kind::NotJson, u"تعریف مقیاس JSON درستی نیست: %2", "the definition is not valid JSON: %2"},
    {Kind::TooDeep, u"تعریف مقیاس بیش از اندازه تودرتو است (بیشتر از %2 لایه) %1",
     "the definition is nested too deeply (more than %2 levels) %1"},
    {Kind::NotAScale,
     u"این پرونده نه تعریف مقیاس سنوورا («format»: «senvora-scale/1») است و نه Questionnaire از "
     u"FHIR",
     "the file is neither a Senvora scale (\"format\": \"senvora-scale/1\") nor a FHIR "
     "Questionnaire"},
    {Kind::Missing, u"بخش «%1» در تعریف مقیاس نیامده یا خالی است", "field %1 is missing or empty"},
    {Kind::WrongType, u"بخش «%1» در تعریف مقیاس از نوع درست نیست (مثلاً متن به جای عدد)",
     "field %1 is of the wrong type (e.g. text for a number)"},
    {Kind::NotWholeNumber, u"مقدار «%1» عدد درستی در بازه %2 نیست",
     "field %1 is not a whole number in %2"},
    {Kind::Invalid, u"مقدار «%1» در تعریف مقیاس پذیرفتنی نیست: «%2»",
     "field %1 holds a value that is not allowed: \"%2\""},
    {Kind::TooLong, u"متن «%1» بلندتر از %2 نویسه است", "field %1 is longer than %2 characters"},
    {Kind::Unknown, u"بخش «%1» در قالب تعریف مقیاس شناخته نیست",
     "field %1 is not part of the scale format"},
    {Kind::Duplicate, u"«%2» در «%1» تکراری است", "%1 repeats \"%2\""},
    {Kind::TooMany, u"شمار «%1» بیش از %2 است", "%1 has more than %2 entries"},
    {Kind::TooFew, u"«%1» کمتر از %2 مورد دارد", "%1 has fewer than %2 entries"},
    {Kind::BandsOverlap,
     u"دامنه‌های نمره روی هم افتاده‌اند یا از نمره‌ها بیرون می‌زنند: «%1» (%2)",
     "the score bands overlap or reach past the scores: %1 (%2)"},
    {Kind::BandsGap,
     u"میان دامنه‌های نمره فاصله هست: «%1» باید %2 باشد",
     "the score bands leave a gap: %1 should be %2"},
    {Kind::NoSuchItem, u"هشدار «%1» به پرسش «%2» اشاره دارد که در مقیاس نیست",
     "alert %1 names item \"%2\", which the scale does not have"},
    {Kind::Unscorable,
     u"پرسش «%1» نمره‌پذیر نیست (%2) و این مقیاس نصب نمی‌شود",
     "item %1 cannot be scored (%2)"},
    {Kind::ChecksumDiffers,
     u"«checksum» با متن تعریف نمی‌خواند؛ تعریف پس از نوشته شدن تغییر کرده است",
     "the checksum does not match the definition: it was changed after it was written"},
    {Kind::VersionTaken,
     u"مقیاس و نسخه «%2» با محتوای دیگری نصب شده است؛ برای تغییر، «%1» تازه‌ای بدهید",
     "scale and version \"%2\" are installed with other content: give a new %1"},
    {Kind::BuiltIn,
     u"«%2» شناسه مقیاس درون برنامه است و با محتوای دیگری نصب نمی‌شود (%1)",
     "\"%2\" is the built-in scale's id and cannot be installed with other content (%1)"},
};

const Wording* wordingOf(Kind kind)
{
    // The first row with a matching kind is returned, and null when no row has the kind.
    for (const Wording& wording : Wordings) {
        if (wording.kind == kind)
            return &wording;
    }
    return nullptr;
}

// The wording with %1 the field and %2 the detail, in one pass (either may hold a % sign).
QString filled(const QString& text, const DefinitionProblem& problem)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Past the end, next is the null character, so a lone trailing % is copied as it is.
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        // Only %1 and %2 are markers. A % followed by anything else, %3 included, is copied
        // unchanged.
        if (text.at(i) == QLatin1Char('%') &&
            (next == QLatin1Char('1') || next == QLatin1Char('2'))) {
            // Inserted text is never scanned again, so a % inside the field or detail stays as
            // written: field "a%2" and detail "x" in "«%1»" give "«a%2»".
            result += next == QLatin1Char('1') ? problem.field : problem.detail;
            ++i;
        } else {
            result += text.at(i);
        }
    }
    // Trimmed because templates such as TooDeep's end in %1, which would leave a trailing blank
    // when the field is empty.
    return result.trimmed();
}

} // namespace

QString persian(const DefinitionProblem& problem)
{
    const Wording* wording = wordingOf(problem.kind);
    // fromUtf16 reads the char16_t literal up to its terminating zero. The full stop is added
    // after trimming, so it sits right after the last word.
    return wording ? filled(QString::fromUtf16(wording->persian), problem) + QLatin1Char('.')
                   : QString();
}

QString english(const DefinitionProblem& problem)
{
    const Wording* wording = wordingOf(problem.kind);
    // The English templates are narrow literals, read as UTF-8.
    return wording ? filled(QString::fromUtf8(wording->english), problem) : QString();
}

} // namespace ScaleDefinitionText
