#include "export/ExportTable.h"

#include "calendar/SolarHijriDate.h"
#include "data/Columns.h"
#include "export/CellText.h"
#include "questionnaire/Questionnaire.h"
#include "questionnaire/Questionnaires.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <algorithm>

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

Column codeColumn()
{
    return {SubjectColumn::Code, Kind::Text, QStringLiteral("کد آزمودنی"), {}};
}

Column administrationColumn()
{
    return {QStringLiteral("Administration"),
            Kind::Number,
            QStringLiteral("شماره‌ی اجرا"),
            {}};
}

Column administeredAtColumn()
{
    return {QStringLiteral("AdministeredAt"), Kind::Text, QStringLiteral("زمان اجرا"), {}};
}

Column versionColumn()
{
    return {QStringLiteral("Version"), Kind::Text, QStringLiteral("نسخه‌ی مقیاس"), {}};
}

QList<Column> fixedColumns()
{
    using namespace SubjectColumn;
    return {
        codeColumn(),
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
        administrationColumn(),
        administeredAtColumn(),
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

QList<Column> definitionColumns()
{
    return {versionColumn(),
            {QStringLiteral("Checksum"),
             Kind::Text,
             QStringLiteral("چکیده‌ی تعریف مقیاس (SHA-256)"),
             {}}};
}

// An item's column: numbers labelled by the item's options when every option's code is a whole
// number, else the codes as text labelled alike. The yes and no of a yes/no item (as the
// built-in scale's) are labelled in the file's own words, as they always were.
Column itemColumn(const Questionnaire& scale, int item, const QString& name)
{
    const QList<QuestionnaireOption> options = scale.optionsOf(item);
    const bool yesNo = options == Questionnaire::yesNo();
    const bool numeric = std::all_of(options.cbegin(), options.cend(), [](const auto& option) {
        return CellText::wholeNumber(option.code).has_value();
    });
    QList<ValueLabel> labels;
    for (const QuestionnaireOption& option : options) {
        const QString text = !yesNo                              ? option.label
                             : option.code == Questionnaire::Yes ? Dictionary::Yes
                                                                 : Dictionary::No;
        labels.append({numeric ? *CellText::wholeNumber(option.code) : 0, text,
                       numeric ? QString() : option.code});
    }
    return {name, numeric ? Kind::Answer : Kind::Text, Dictionary::Item.arg(item), labels};
}

// The longest code of an item's options in any of the definitions, in UTF-8 bytes.
int longestCode(const QList<const Questionnaire*>& definitions, const QString& linkId)
{
    int longest = 1;
    for (const Questionnaire* definition : definitions) {
        for (const QuestionnaireOption& option :
             definition->optionsOf(definition->itemNumber(linkId)))
            longest = std::max(longest, static_cast<int>(option.code.toUtf8().size()));
    }
    return longest;
}

QList<Column> answerColumns(bool valuesWhole)
{
    return {codeColumn(),
            {QStringLiteral("Scale"), Kind::Text, QStringLiteral("مقیاس"), {}},
            versionColumn(),
            administrationColumn(),
            administeredAtColumn(),
            {QStringLiteral("Item"), Kind::Text, QStringLiteral("پرسش"), {}},
            {QStringLiteral("Value"),
             valuesWhole ? Kind::Number : Kind::Text,
             QStringLiteral("پاسخ"),
             {}}};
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

bool namesVersions(const Questionnaire& scale)
{
    return scale.id != Questionnaires::GeriatricDepressionId;
}

QStringList itemColumnNames(const Questionnaire& scale)
{
    constexpr qsizetype Longest = 64;
    const auto withoutFinalDot = [](QString name) {
        if (name.endsWith(QLatin1Char('.')))
            name.back() = QLatin1Char('_');
        return name;
    };
    QStringList names;
    QSet<QString> taken; // in lower case: statistics programs do not tell the cases apart
    for (int item = 1; item <= scale.itemCount(); ++item) {
        QString name = QStringLiteral("q") + scale.linkId(item);
        name.replace(QLatin1Char('/'), QLatin1Char('_'))
            .replace(QLatin1Char('-'), QLatin1Char('_'));
        name = withoutFinalDot(name.left(Longest));
        QString unique = name;
        for (int n = 2; taken.contains(unique.toLower()); ++n) {
            const QString suffix = QStringLiteral("_") + QString::number(n);
            unique = withoutFinalDot(name.left(Longest - suffix.size())) + suffix;
        }
        taken.insert(unique.toLower());
        names << unique;
    }
    return names;
}

QList<Column> columns(const Questionnaire& scale)
{
    QList<Column> list = fixedColumns();
    const QStringList names = itemColumnNames(scale);
    for (int item = 1; item <= scale.itemCount(); ++item)
        list.append(itemColumn(scale, item, names.at(item - 1)));
    list << resultColumns();
    if (namesVersions(scale))
        list << definitionColumns();
    return list;
}

QList<Column> columns(const Layout& layout, bool valuesWhole)
{
    if (layout.perAnswer || !layout.scale)
        return answerColumns(valuesWhole);
    return columns(*layout.scale);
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

void fill(Row& row, const Layout& layout, const ExportCursor::Record& record)
{
    row.clear();
    if (layout.perAnswer || !layout.scale) {
        row << record.subject.value(0) << record.scale << record.version << record.number
            << record.administeredAt << record.item << record.value;
        return;
    }
    const Questionnaire& given = record.definition ? *record.definition : *layout.scale;
    row.reserve(record.subject.size() + record.answers.size() + 8);
    row << record.subject << record.number << record.administeredAt
        << solarHijriDay(record.administeredAt) << record.answers
        << QString::number(record.answered) << QString::number(record.score)
        << (record.answered == given.itemCount() ? given.bandText(record.score) : QString());
    if (namesVersions(*layout.scale))
        row << record.version << record.checksum;
}

QList<int> widths(const Layout& layout, const ExportCursor::Widths& stored,
                  const QList<const Questionnaire*>& versions)
{
    if (layout.perAnswer || !layout.scale)
        return {stored.subject.value(0), stored.scale, stored.version, stored.number,
                stored.administeredAt,   stored.item,  stored.value};
    // AdministeredDate (layout 0) is at most ten ASCII characters, an answer one of its item's
    // codes, Answered and Score at most as many digits as the highest score or item count.
    const Questionnaire& scale = *layout.scale;
    QList<int> list = stored.subject;
    list << stored.number << stored.administeredAt << 10;
    const QList<const Questionnaire*> definitions = QList{&scale} + versions;
    for (int item = 1; item <= scale.itemCount(); ++item)
        list << longestCode(definitions, scale.linkId(item));
    const int count = static_cast<int>(
        QString::number(std::max({scale.itemCount(), scale.highestScore(), 10})).size());
    int band = 1;
    for (const Questionnaire* definition : definitions) {
        for (const QuestionnaireBand& each : definition->bands)
            band = std::max(band, static_cast<int>(each.text.toUtf8().size()));
    }
    list << count << count << band;
    if (namesVersions(scale))
        list << stored.version << stored.checksum;
    return list;
}

} // namespace ExportTable
