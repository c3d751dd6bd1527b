#include "export/ExportTable.h"

#include "calendar/SolarHijriDate.h"
#include "data/Columns.h"
#include "questionnaire/Questionnaire.h"

#include <QDateTime>
#include <QHash>

namespace ExportTable {

namespace {

// The file's dictionary: the descriptions of the columns and the labels of coded values, which
// statistics programs show in place of the names and the codes. They are part of what the file
// holds (the same whoever writes it), not messages to the user.
namespace Dictionary {
const QString Other = QStringLiteral("سایر"); // any other stored text
const QString Yes = QStringLiteral("بلی");
const QString No = QStringLiteral("خیر");
const QString Item = QStringLiteral("پرسش %1");
} // namespace Dictionary

QList<Column> fixedColumns()
{
    using namespace SubjectColumn;
    return {
        {Code, Kind::Text, QStringLiteral("کد آزمودنی"), {}},
        {FirstName, Kind::Text, QStringLiteral("نام"), {}},
        {LastName, Kind::Text, QStringLiteral("نام خانوادگی"), {}},
        {Age, Kind::Number, QStringLiteral("سن"), {}},
        {Sex,
         Kind::Coded,
         QStringLiteral("جنس"),
         {{1, SubjectChoice::Male}, {2, SubjectChoice::Female}, {0, Dictionary::Other}}},
        {Marital,
         Kind::Coded,
         QStringLiteral("وضعیت تأهل"),
         {{1, SubjectChoice::Single}, {2, SubjectChoice::Married}, {0, Dictionary::Other}}},
        {Education, Kind::Text, QStringLiteral("تحصیلات"), {}},
        {Date, Kind::Text, QStringLiteral("تاریخ ثبت‌نام"), {}},
        {Time, Kind::Text, QStringLiteral("ساعت ثبت‌نام"), {}},
        {Group, Kind::Text, QStringLiteral("گروه"), {}},
        {QStringLiteral("Administration"),
         Kind::Number,
         QStringLiteral("شماره‌ی اجرا"),
         {}},
        {QStringLiteral("AdministeredAt"), Kind::Text, QStringLiteral("زمان اجرا"), {}},
        {QStringLiteral("AdministeredDate"), Kind::Text, QStringLiteral("تاریخ اجرا"), {}},
    };
}

QList<Column> resultColumns()
{
    return {
        {QStringLiteral("Answered"),
         Kind::Number,
         QStringLiteral("تعداد پاسخ‌ها"),
         {}},
        {QStringLiteral("Score"), Kind::Number, QStringLiteral("نمره"), {}},
        {QStringLiteral("Band"), Kind::Text, QStringLiteral("تفسیر نمره"), {}},
    };
}

// The day of a stored moment on the Solar Hijri calendar. The texts of the days met are kept (a
// registry's administrations fall on far fewer days than there are of them; at most DaysKept).
QString solarHijriDay(const QString& administeredAt)
{
    constexpr qsizetype DaysKept = 4096;
    thread_local QHash<qint64, QString> days;
    const QDateTime moment = QDateTime::fromString(administeredAt, Qt::ISODate);
    if (!moment.isValid())
        return {};
    const qint64 day = moment.date().toJulianDay();
    if (const auto known = days.constFind(day); known != days.cend())
        return *known;
    if (days.size() >= DaysKept)
        days.clear();
    return *days.insert(day, SolarHijriDate(moment, 0));
}

} // namespace

QList<Column> columns(const Questionnaire& scale)
{
    const QList<ValueLabel> answers{{1, Dictionary::Yes}, {0, Dictionary::No}};
    QList<Column> list = fixedColumns();
    for (int item = 1; item <= scale.itemCount(); ++item)
        list.append({QStringLiteral("q") + QString::number(item), Kind::Answer,
                     Dictionary::Item.arg(item), answers});
    list << resultColumns();
    return list;
}

QStringList namesOf(const QList<Column>& columns)
{
    QStringList names;
    for (const Column& column : columns)
        names << column.name;
    return names;
}

int codeOf(const Column& column, const QString& text)
{
    if (text.isEmpty())
        return -1;
    for (const ValueLabel& value : column.values) {
        if (value.text == text)
            return static_cast<int>(value.value);
    }
    return 0; // the label of every other text
}

void fill(Row& row, const Questionnaire& scale, const ExportCursor::Record& record)
{
    row.clear();
    row.reserve(record.subject.size() + record.answers.size() + 6);
    row << record.subject << record.number << record.administeredAt
        << solarHijriDay(record.administeredAt) << record.answers
        << QString::number(record.answered) << QString::number(record.score)
        << (record.answered == scale.itemCount() ? scale.bandText(record.score) : QString());
}

QList<int> widths(const Questionnaire& scale, const ExportCursor::Widths& stored)
{
    // AdministeredDate (layout 0) is at most ten ASCII characters, an answer one character,
    // Answered and Score at most as many digits as the number of items.
    QList<int> list = stored.subject;
    list << stored.number << stored.administeredAt << 10;
    for (int item = 0; item < scale.itemCount(); ++item)
        list << 1;
    const int count = static_cast<int>(QString::number(std::max(scale.itemCount(), 10)).size());
    int band = 1;
    for (const QuestionnaireBand& each : scale.bands)
        band = std::max(band, static_cast<int>(each.text.toUtf8().size()));
    list << count << count << band;
    return list;
}

} // namespace ExportTable
