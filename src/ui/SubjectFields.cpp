#include "ui/SubjectFields.h"

#include "data/Columns.h"

const QList<SubjectField>& subjectFields()
{
    using namespace SubjectColumn;
    static const QList<SubjectField> fields{
        {QStringLiteral(" :کد"), Code, QStringLiteral("کد آزمودنی"),
         QStringLiteral("کدی که آزمودنی با آن ثبت نام شده است")},
        {QStringLiteral(" :نام"), FirstName, QStringLiteral("نام"),
         QStringLiteral("نام کوچک آزمودنی")},
        {QStringLiteral(" :نام خانوادگي"), LastName, QStringLiteral("نام خانوادگی"),
         QStringLiteral("نام خانوادگی آزمودنی")},
        {QStringLiteral(" :جنس"), Sex, QStringLiteral("جنس"), QStringLiteral("جنس آزمودنی")},
        {QStringLiteral(" :سن"), Age, QStringLiteral("سن"), QStringLiteral("سن آزمودنی به سال")},
        {QStringLiteral(" :وضعيت تاهل"), Marital, QStringLiteral("وضعیت تأهل"),
         QStringLiteral("مجرد یا متأهل بودن آزمودنی")},
        {QStringLiteral(" :ميزان تحصيلات"), Education, QStringLiteral("میزان تحصیلات"),
         QStringLiteral("میزان تحصیلات آزمودنی")},
        {QStringLiteral(" :تاريخ"), Date, QStringLiteral("تاریخ ثبت نام"),
         QStringLiteral("تاریخ شمسی ثبت نام آزمودنی")},
        {QStringLiteral(" :ساعت"), Time, QStringLiteral("ساعت ثبت نام"),
         QStringLiteral("ساعت ثبت نام آزمودنی")},
    };
    return fields;
}
