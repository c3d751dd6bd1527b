/*
 * Holds the subject panel's details as a list built once, in the order the panel shows them. Each
 * entry pairs a caption as displayed with its column in SubjectColumn and a description. It also
 * carries a spoken name made from the caption's words by captionWords. An extra word is appended
 * where the caption alone would leave the box unclear to a screen reader.
 */
#include "ui/SubjectFields.h"

#include "data/Columns.h"
#include "ui/BoxCaption.h"

namespace {

// A box is named by the words of its caption as shown, and what they leave unsaid.
SubjectField field(const QString& caption, const QString& column, const QString& addition,
                   const QString& description)
{
    const QString words = captionWords(caption);
    // An empty addition leaves the spoken name as the caption's words alone; otherwise the
    // addition follows after one space. Code's addition, for example, is placed after its
    // caption's word.
    return {caption, column, addition.isEmpty() ? words : words + QLatin1Char(' ') + addition,
            description};
}

} // namespace

const QList<SubjectField>& subjectFields()
{
    using namespace SubjectColumn;
    // A function-local static, so the list is made on the first call and every caller gets the
    // same list in the same order. Date and Time carry the same addition, so both spoken names end
    // with it.
    static const QList<SubjectField> fields{
        field(QStringLiteral(" :کد"), Code, QStringLiteral("آزمودنی"),
              QStringLiteral("کدی که آزمودنی با آن ثبت نام شده است")),
        field(QStringLiteral(" :نام"), FirstName, QString(), QStringLiteral("نام کوچک آزمودنی")),
        field(QStringLiteral(" :نام خانوادگي"), LastName, QString(),
              QStringLiteral("نام خانوادگی آزمودنی")),
        field(QStringLiteral(" :جنس"), Sex, QString(), QStringLiteral("جنس آزمودنی")),
        field(QStringLiteral(" :سن"), Age, QString(), QStringLiteral("سن آزمودنی به سال")),
        field(QStringLiteral(" :وضعيت تاهل"), Marital, QString(),
              QStringLiteral("مجرد یا متأهل بودن آزمودنی")),
        field(QStringLiteral(" :ميزان تحصيلات"), Education, QString(),
              QStringLiteral("میزان تحصیلات آزمودنی")),
        field(QStringLiteral(" :تاريخ"), Date, QStringLiteral("ثبت نام"),
              QStringLiteral("تاریخ شمسی ثبت نام آزمودنی")),
        field(QStringLiteral(" :ساعت"), Time, QStringLiteral("ثبت نام"),
              QStringLiteral("ساعت ثبت نام آزمودنی")),
    };
    // A reference to the static is returned, so callers read the list without copying it and it
    // lives until the program ends.
    return fields;
}
