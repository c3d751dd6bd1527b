/*
 * Fills the subject database with a synthetic registry in which every field of a subject comes
 * from its zero-based index. Each field hashes that index with its own salt through mix, so the
 * public accessors can recompute what any subject holds without a query. fill opens the subject
 * connection, prepares one insert per table and writes an IDE, an Answer and a Print1 row per
 * index. Afterwards addHistories derives the administrations and audit-trail rows from those
 * tables in bulk SQL. The transaction is committed only after every step succeeds, and any failure
 * returns its text before the commit.
 */
#include "SubjectGenerator.h"

#include "data/Columns.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/Transaction.h"
#include "questionnaire/Questionnaires.h"
#include "support/EarlierAdministrations.h"
#include "ui/StoreWords.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <array>
#include <cstdint>

namespace SubjectGenerator {

namespace {

const Questionnaire& scale()
{
    return Questionnaires::standard();
}

// A well-mixed 64-bit value for (index, salt): the same subject always gets the same data.
std::uint64_t mix(int index, std::uint64_t salt)
{
    // The index is scaled by a large odd constant and offset by the salt, then two
    // xor-shift-multiply rounds spread every input bit over the whole result. A negative index
    // converts modulo 2^64, so it is still defined.
    std::uint64_t z = static_cast<std::uint64_t>(index) * 0x9E3779B97F4A7C15ULL + salt;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

template <std::size_t Size>
const QString& pick(const std::array<QString, Size>& list, int index, std::uint64_t salt)
{
    // The remainder by Size chooses the element, so a given (index, salt) always lands on the same
    // entry.
    return list[mix(index, salt) % Size];
}

const std::array<QString, 24> maleNames{
    "علی",  "محمد",  "حسین", "رضا",   "مهدی",    "احمد",
    "حسن",  "عباس",  "جواد", "مرتضی", "غلامرضا", "ابراهیم",
    "اکبر", "محمود", "اصغر", "منصور", "یدالله",  "نعمت‌الله",
    "قاسم", "کاظم",  "ناصر", "بهرام", "فریدون",  "هوشنگ"};

const std::array<QString, 24> femaleNames{"فاطمه", "زهرا",  "مریم",   "معصومه", "سکینه", "خدیجه",
                                          "زینب",  "اشرف",  "پروین",  "منیژه",  "عفت",   "طاهره",
                                          "شهین",  "ملیحه", "فرخنده", "صدیقه",  "کبری",  "صغری",
                                          "بتول",  "رقیه",  "مهین",   "اقدس",   "ژاله",  "توران"};

const std::array<QString, 40> familyNames{
    "محمدی",  "حسینی",  "احمدی",  "رضایی", "کریمی",   "موسوی",   "جعفری",    "رحیمی",
    "صادقی",  "حیدری",  "قاسمی",  "اکبری", "نوری",    "کاظمی",   "ابراهیمی", "سلیمانی",
    "مرادی",  "یوسفی",  "فرهادی", "شریفی", "تهرانی",  "اصفهانی", "شیرازی",   "قربانی",
    "عباسی",  "زارعی",  "باقری",  "نجفی",  "میرزایی", "طاهری",   "امیری",    "کرمانی",
    "سبحانی", "بهرامی", "خسروی",  "نظری",  "پورمحمد", "دهقان",   "فلاحی",    "رستمی"};

const std::array<QString, 6> educations{"بی‌سواد", "ابتدایی", "سیکل",
                                        "دیپلم",           "لیسانس",  "فوق لیسانس"};

const QString male = QStringLiteral("مرد");
const QString female = QStringLiteral("زن");
const QString single = QStringLiteral("مجرد");
const QString married = QStringLiteral("متأهل");

// The salts start at 1 and run consecutively, so each field of a subject reads its own hash.
// Adding a salt at the end keeps existing subjects unchanged, but reordering these values changes
// every generated field.
enum Salt : std::uint64_t
{
    SaltGender = 1,
    SaltName,
    SaltFamily,
    SaltAge,
    SaltMarital,
    SaltEducation,
    SaltDate,
    SaltGroup,
    SaltAnswers,
    SaltTaken
};

bool isMale(int index)
{
    // An even hash means male, which gives roughly half of the subjects each gender.
    return mix(index, SaltGender) % 2 == 0;
}

QString dateOf(int index)
{
    // The year is 1395 to 1403 (value % 9, e.g. 3 gives 1398), the month is 01 to 12 and the day
    // is 01 to 29. Capping the day at 29 makes every generated day exist in every month.
    const std::uint64_t value = mix(index, SaltDate);
    return QStringLiteral("%1/%2/%3")
        .arg(1395 + value % 9)
        .arg((value >> 8) % 12 + 1, 2, 10, QLatin1Char('0'))
        .arg((value >> 16) % 29 + 1, 2, 10, QLatin1Char('0'));
}

QString timeOf(int index)
{
    // This reuses the date hash shifted past its low bits, giving hours 8 to 17 and zero-padded
    // minutes 00 to 59.
    const std::uint64_t value = mix(index, SaltDate) >> 24;
    return QStringLiteral("%1:%2")
        .arg(8 + value % 10)
        .arg((value >> 8) % 60, 2, 10, QLatin1Char('0'));
}

QVariant orNull(const QString& text)
{
    // Empty text becomes SQL NULL rather than ''. addHistories depends on this, because it selects
    // tested subjects by a."1" IS NOT NULL.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

class Inserter
{
  public:
    // The INSERT is prepared once with one positional placeholder per column, so each row only
    // binds values and runs. Values must follow the order of columns.
    Inserter(QSqlDatabase db, const QString& table, const QStringList& columns) : query_(db)
    {
        QStringList names;
        for (const QString& column : columns)
            names << Schema::quoted(column);
        QStringList marks(columns.size(), QStringLiteral("?"));
        query_.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(Schema::quoted(table), names.join(QStringLiteral(", ")),
                                marks.join(QStringLiteral(", "))));
    }

    bool insert(const QVariantList& values)
    {
        // Values are bound by position, in the same order as the columns given to the constructor.
        for (int i = 0; i < values.size(); ++i)
            query_.bindValue(i, values[i]);
        return query_.exec();
    }

    QString error() const { return query_.lastError().text(); }

  private:
    QSqlQuery query_;
};

// The columns of a subjects table, as the schema creates them.
QStringList columnsOf(const QString& table)
{
    // This is a linear search over the schema's subject tables. It returns an empty list when no
    // table has that name.
    for (const TableSchema& schema : Schema::subjectTables()) {
        if (schema.name == table)
            return schema.columns;
    }
    return {};
}

// Every tested subject's three administrations, the third equal to its Answer row and the two
// before it with some answers turned, three months apart, and the trail rows they leave: the
// first test's save, two retests and the scoring. Written in bulk, one statement a table each.
QString addHistories(QSqlDatabase& db)
{
    QStringList columns;
    for (const QString& column : scale().answerColumns())
        columns << Schema::quoted(column);
    // Administration n turns item i ('1' to '0', anything else to '1') where (rowid + i*n) % 4 ==
    // 0, so about a quarter of the items change. The turned items differ between n = 1 and n = 2;
    // for example, rowid 3 with n = 1 turns item 1 because 4 % 4 == 0, but not item 2.
    const auto earlier = [&columns](int number) {
        QStringList turned;
        for (int item = 1; item <= columns.size(); ++item)
            turned << QStringLiteral("CASE WHEN (a.rowid + %1) % 4 = 0 THEN CASE a.%2 WHEN '1' "
                                     "THEN '0' ELSE '1' END ELSE a.%2 END")
                          .arg(item * number)
                          .arg(columns[item - 1]);
        return turned.join(QStringLiteral(", "));
    };
    // The third administration copies the Answer row's items unchanged.
    const QStringList latest = [&columns] {
        QStringList prefixed;
        for (const QString& column : columns)
            prefixed << QStringLiteral("a.") + column;
        return prefixed;
    }();
    const QStringList administered{earlier(1), earlier(2), latest.join(QStringLiteral(", "))};
    const QStringList moments{QStringLiteral("2025-01-10T10:00:00+03:30"),
                              QStringLiteral("2025-04-10T10:00:00+04:30"),
                              QStringLiteral("2025-07-10T10:00:00+04:30")};
    QStringList statements;
    // There is one INSERT ... SELECT per administration. Only tested subjects qualify, because
    // untested rows hold NULL in every item, including "1".
    for (int number = 1; number <= 3; ++number)
        statements << QStringLiteral("INSERT INTO \"%1\" (\"Code\", \"Number\", "
                                     "\"AdministeredAt\", %2) SELECT a.\"Code\", %3, '%4', %5 "
                                     "FROM \"%6\" AS a WHERE a.\"1\" IS NOT NULL")
                          .arg(EarlierAdministrations::Table, columns.join(QStringLiteral(", ")))
                          .arg(number)
                          .arg(moments[number - 1], administered[number - 1], TableName::Answers);
    // Each trail row lists the action, field, old value and new-value expression: the first
    // answer's save, Number going from 1 to 2 and from 2 to 3, and the Results score.
    const QList<QStringList> trail{{QStringLiteral("test-save"), QStringLiteral("'1'"),
                                    QStringLiteral("''"), QStringLiteral("a.\"1\"")},
                                   {QStringLiteral("retest"), QStringLiteral("'Number'"),
                                    QStringLiteral("'1'"), QStringLiteral("'2'")},
                                   {QStringLiteral("retest"), QStringLiteral("'Number'"),
                                    QStringLiteral("'2'"), QStringLiteral("'3'")},
                                   {QStringLiteral("scoring"), QStringLiteral("'Score'"),
                                    QStringLiteral("''"), QStringLiteral("p.\"Score\"")}};
    // Answers are paired with Results by rowid, which stays aligned because fill writes one row of
    // each per index in the same order. coalesce turns a missing score into ''. Every trail row is
    // stamped with the latest moment.
    for (const QStringList& row : trail)
        statements << QStringLiteral(
                          "INSERT INTO \"%1\" (\"At\", \"User\", \"Host\", "
                          "\"Action\", \"Code\", \"Field\", \"OldValue\", "
                          "\"NewValue\") SELECT '%2', 'clinic', 'desk', '%3', a.\"Code\", "
                          "%4, %5, coalesce(%6, '') FROM \"%7\" AS a JOIN \"%8\" AS p ON "
                          "p.rowid = a.rowid WHERE a.\"1\" IS NOT NULL")
                          .arg(TableName::AuditTrail, moments.last(), row[0], row[1], row[2],
                               row[3], TableName::Answers, TableName::Results);
    QString error;
    // The bulk statements run between EarlierAdministrations::begin and move. A failing statement
    // returns its error at once, so move is never reached.
    if (!EarlierAdministrations::begin(db, &error))
        return error;
    for (const QString& statement : statements) {
        QSqlQuery query(db);
        if (!query.exec(statement))
            return query.lastError().text();
    }
    if (!EarlierAdministrations::move(db, &error))
        return error;
    return {};
}

} // namespace

QString reportGroup()
{
    return QStringLiteral("G");
}

bool hasReportGroup(int subjects)
{
    // The report group needs at least seven subjects per report row, that is 7000 subjects.
    return subjects >= 7 * ReportRows;
}

QString codeOf(int index)
{
    return QString::number(index + 1);
}

QString firstNameOf(int index)
{
    return isMale(index) ? pick(maleNames, index, SaltName) : pick(femaleNames, index, SaltName);
}

QString familyNameOf(int index)
{
    return pick(familyNames, index, SaltFamily);
}

QString groupOf(int index, int subjects)
{
    static const QString groups = QStringLiteral("ABCDEFG");
    // Below that size, each subject gets one of the seven letters A to G uniformly.
    if (!hasReportGroup(subjects))
        return groups.mid(static_cast<int>(mix(index, SaltGroup) % 7), 1);
    // With 7500 subjects the stride is 7, so indices 0, 7, ..., 6993 give exactly 1000 subjects in
    // G. Every other subject gets A to F through % 6, which keeps G at exactly ReportRows.
    const int stride = subjects / ReportRows;
    if (index % stride == 0 && index / stride < ReportRows)
        return reportGroup();
    return groups.mid(static_cast<int>(mix(index, SaltGroup) % 6), 1);
}

bool hasTakenTest(int index)
{
    return mix(index, SaltTaken) % 10 != 0; // one subject in ten is enrolled but not tested
}

QString answersOf(int index)
{
    if (!hasTakenTest(index))
        return {};
    // Bit `item` of one hash decides Yes or No, so only the low itemCount bits are used.
    const std::uint64_t bits = mix(index, SaltAnswers);
    QString answers;
    for (int item = 0; item < scale().itemCount(); ++item)
        answers += (bits >> item) & 1 ? Questionnaire::Yes : Questionnaire::No;
    return answers;
}

int scoreOf(int index)
{
    const QString answers = answersOf(index);
    if (answers.isEmpty())
        return -1;
    // Splitting on an empty separator yields one entry per character, and SkipEmptyParts drops the
    // empty ends.
    return scale().score(answers.split(QString(), Qt::SkipEmptyParts));
}

QString fill(int subjects)
{
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    if (!db.isOpen())
        return StoreWords::told(Database::lastError(Database::File::Subjects));
    // In SQLite a negative cache_size is in KiB, so this asks for a 64 MiB page cache. A failure
    // of this statement is ignored.
    QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = -65536"));
    // Every row goes into this one transaction. Each early return below leaves before commit is
    // reached.
    Transaction transaction(Database::File::Subjects);
    Inserter ide(db, TableName::Subjects, columnsOf(TableName::Subjects));
    Inserter answer(db, TableName::Answers, columnsOf(TableName::Answers));
    Inserter print(db, TableName::Results, columnsOf(TableName::Results));
    for (int index = 0; index < subjects; ++index) {
        const QString code = codeOf(index);
        const QString first = firstNameOf(index);
        const QString family = familyNameOf(index);
        const QString group = groupOf(index, subjects);
        // The values follow the IDE column order. Age is 60 to 95, and about a quarter of the
        // subjects (hash % 4 == 0) are single.
        const bool ok = ide.insert(
            {code, first, family, QString::number(60 + mix(index, SaltAge) % 36),
             isMale(index) ? male : female, mix(index, SaltMarital) % 4 == 0 ? single : married,
             pick(educations, index, SaltEducation), dateOf(index), timeOf(index), group});
        if (!ok)
            return ide.error();
        QVariantList answerRow{code, group};
        const QString answers = answersOf(index);
        // Each item is one character, or NULL for every item when the subject is untested, because
        // mid of empty text is empty.
        for (int item = 0; item < scale().itemCount(); ++item)
            answerRow << orNull(answers.mid(item, 1));
        if (!answer.insert(answerRow))
            return answer.error();
        const int score = scoreOf(index);
        // A score of -1 marks an untested subject and stores NULL for both the score and its band
        // text.
        const QString scoreText = score < 0 ? QString() : QString::number(score);
        const QString comment = score < 0 ? QString() : scale().bandText(score);
        if (!print.insert({code, first, family, group, orNull(scoreText), orNull(comment)}))
            return print.error();
    }
    // The histories run only after all rows exist, because they select from the Answer and Results
    // tables just filled.
    const QString histories = addHistories(db);
    if (!histories.isEmpty())
        return histories;
    return transaction.commit() ? QString() : QStringLiteral("commit failed");
}

} // namespace SubjectGenerator
