/*
 * Keeps a subject's scale answers as numbered administrations, each with a moment and per-item
 * answers, and writes every changed answer to the audit trail. seed turns each code's first Answer
 * row into administration 1 in one pass of SQL. The save functions read the latest administration
 * through readLatest, which uses readAdministrations with latestOnly. Then correctLatest rewrites
 * or creates it, or addNext adds the next number. keepAnswersBeforeSave records the answers the
 * Answer row holds when it runs, dated from enrolment, so those answers are only kept if it runs
 * before the row is overwritten. Moments are stored as ISO text carrying their UTC offset and
 * shown as a solar hijri date with a clock time.
 */
#include "data/SubjectHistory.h"

#include "calendar/SolarHijriDate.h"
#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/Database.h"
#include "data/ScaleAnswers.h"
#include "data/Schema.h"
#include "data/SqlText.h"
#include "questionnaire/Questionnaires.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>

#include <sqlite3.h>

namespace SubjectHistory {

namespace {

// The fields the trail names a scale's answers by: the built-in scale's columns of Answer, any
// other scale's items as "scale.linkId" (its number of an administration "scale.Number").
QString fieldOf(const Questionnaire& scale, const QString& name)
{
    // Example: a scale with id "phq" that is not kept in Answer names item linkId "q1" as
    // "phq.q1"; the built-in scale keeps the bare column name.
    return ScaleAnswers::keptInAnswer(scale) ? name : scale.id + QLatin1Char('.') + name;
}

// One field per item, in item order, so index item-1 lines up with the answer lists that
// AuditTrail::changes compares against them.
QStringList answerFields(const Questionnaire& scale)
{
    QStringList fields;
    for (int item = 1; item <= scale.itemCount(); ++item)
        fields << fieldOf(scale, scale.linkId(item));
    return fields;
}

// The prefix goes outside the quotes: prefix "a." gives a. followed by the quoted column.
QString quotedList(const QStringList& columns, const QString& prefix = QString())
{
    QStringList quoted;
    for (const QString& column : columns)
        quoted << prefix + Schema::quoted(column);
    return quoted.join(QStringLiteral(", "));
}

// Reads the first clock time in free text; anything unreadable becomes midnight rather than an
// invalid time.
QTime clockTime(const QString& text)
{
    static const QRegularExpression clock(
        QStringLiteral("(\\d{1,2})\\s*:\\s*(\\d{1,2})(?:\\s*:\\s*(\\d{1,2}))?"));
    QString plain;
    // Digits of any script are rewritten as ASCII digits so that the captures convert with toInt.
    for (const QChar c : text)
        plain += c.isDigit() ? QChar(u'0' + c.digitValue()) : c;
    const QRegularExpressionMatch match = clock.match(plain);
    if (!match.hasMatch())
        return QTime(0, 0);
    int hour = match.captured(1).toInt();
    // AM and PM count only after the matched time, in any case, since toUpper is applied first;
    // the Persian markers count anywhere in the text.
    const QString rest = plain.mid(match.capturedEnd()).toUpper();
    const bool afternoon = rest.contains(QLatin1String("PM")) ||
                           plain.contains(QStringLiteral("ب.ظ")) ||
                           plain.contains(QStringLiteral("بعدازظهر"));
    const bool morning =
        rest.contains(QLatin1String("AM")) || plain.contains(QStringLiteral("ق.ظ"));
    // Example: "3:05 PM" gives 15:05, "12:30 AM" gives 00:30, and "12:10 PM" stays 12:10.
    if (afternoon && hour < 12)
        hour += 12;
    else if (morning && hour == 12)
        hour = 0;
    const QTime time(hour, match.captured(2).toInt(), match.captured(3).toInt());
    // Out-of-range captures, such as "25:70", give an invalid QTime and so midnight.
    return time.isValid() ? time : QTime(0, 0);
}

// An SQL NULL gives a null QString; the length comes from sqlite3_value_bytes, called after the
// text as SQLite requires.
QString textArgument(sqlite3_value* value)
{
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
    return bytes ? QString::fromUtf8(bytes, sqlite3_value_bytes(value)) : QString();
}

// SQL function enrolment_moment(date, time): the stored moment of an enrolment.
void enrolmentMomentFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    // The user data is the fallback moment seed registers with the function; SQLITE_TRANSIENT
    // makes SQLite copy the text before the local QByteArray is freed.
    const auto* fallback = static_cast<const QDateTime*>(sqlite3_user_data(context));
    const QByteArray text =
        momentText(enrolmentMoment(textArgument(values[0]), textArgument(values[1]), *fallback))
            .toUtf8();
    sqlite3_result_text(context, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Always false, so callers can write "exec() || fail(...)"; error may be null.
bool fail(const QSqlQuery& query, Failure* error)
{
    if (error)
        *error = DataFailure::ofStatement(query);
    return false;
}

// The first row of table for code (the row the screens show), the given columns as text.
QStringList firstRow(QSqlDatabase& db, const QString& table, const QStringList& columns,
                     const QString& code, bool* found)
{
    // Takes the lowest ID; a failed query reads as no row, and then the row is one empty string
    // per column so callers can still index it.
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE \"Code\" = ? ORDER BY \"ID\" LIMIT 1")
                      .arg(quotedList(columns), Schema::quoted(table)));
    query.addBindValue(code);
    QStringList row;
    *found = query.exec() && query.next();
    for (int i = 0; i < columns.size(); ++i)
        row << (*found ? query.value(i).toString() : QString());
    return row;
}

// An empty list, or one of only empty answers, counts as nothing answered.
bool anyAnswer(const QStringList& answers)
{
    for (const QString& answer : answers) {
        if (!answer.isEmpty())
            return true;
    }
    return false;
}

QList<AuditTrail::Change> answerChanges(const Questionnaire& scale, const QStringList& before,
                                        const QStringList& after)
{
    // Both lists must be in item order and itemCount long to match the field names.
    return AuditTrail::changes(answerFields(scale), before, after);
}

// VALUES (?, ?), …: the scale's items, each its number and its linkId (bindItems binds them).
QString itemValues(const Questionnaire& scale)
{
    // Example: three items give "VALUES (?, ?), (?, ?), (?, ?)", which bindItems fills with 1,
    // linkId(1), 2, linkId(2), 3, linkId(3).
    return QStringLiteral("VALUES ") +
           QStringList(scale.itemCount(), QStringLiteral("(?, ?)")).join(QStringLiteral(", "));
}

// These values must be bound before any later placeholders, because the VALUES list comes first in
// seed's answer query.
void bindItems(QSqlQuery& query, const Questionnaire& scale)
{
    for (int item = 1; item <= scale.itemCount(); ++item) {
        query.addBindValue(item);
        query.addBindValue(scale.linkId(item));
    }
}

// Takes the write lock of the subject's answer rows for the rest of the transaction. On a server
// a save of the same subject by another workstation is waited for here, and every read after it
// sees that save whole (the answers and the administration they made), never one without the
// other.
bool lockAnswerRows(QSqlDatabase& db, const QString& table, const QString& code, Failure* error)
{
    // Setting Code to itself changes nothing but makes the statement a write, which takes the
    // rows' lock; no matching rows still succeeds.
    QSqlQuery lock(db);
    lock.prepare(QStringLiteral("UPDATE %1 SET \"Code\" = \"Code\" WHERE \"Code\" = ?")
                     .arg(Schema::quoted(table)));
    lock.addBindValue(code);
    return lock.exec() || fail(lock, error);
}

} // namespace

// Converting to local time and then to a fixed offset makes the ISO text end with its explicit UTC
// offset instead of being zone-less.
QString momentText(const QDateTime& moment)
{
    const QDateTime local = moment.toLocalTime();
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

// Text that is not ISO gives an invalid QDateTime.
QDateTime momentOf(const QString& text)
{
    return QDateTime::fromString(text, Qt::ISODate).toLocalTime();
}

// Text that does not parse is shown as it stands.
QString shownMoment(const QString& text)
{
    const QDateTime local = momentOf(text);
    return local.isValid() ? SolarHijriDate(local, 0) + QLatin1Char(' ') +
                                 local.time().toString(QStringLiteral("HH:mm"))
                           : text;
}

QDateTime enrolmentMoment(const QString& date, const QString& time, const QDateTime& fallback)
{
    // A date that does not parse gives the fallback.
    const QDate day = ParseSolarHijriDate(date);
    if (!day.isValid())
        return fallback;
    const QDateTime moment(day, clockTime(time));
    // A valid day whose local clock time does not exist on it falls back to noon of that day.
    return moment.isValid() ? moment : QDateTime(day, QTime(12, 0));
}

bool seed(QSqlDatabase& db, Failure* error)
{
    // The SQL function below can only be registered on a native SQLite handle.
    sqlite3* native = Database::sqliteHandle(db.driver());
    if (!native) {
        *error =
            Failure::words(Failure::Kind::Unwritten, QStringLiteral("not an SQLite connection"));
        return false;
    }
    const Questionnaire& scale = Questionnaires::standard();
    using namespace AdministrationColumn;
    const QString administrations = SqlText::quoted(TableName::ScaleAdministrations);
    QSqlQuery query(db);
    // The administrations added here are those after the highest ID held before.
    if (!query.exec(
            QStringLiteral("SELECT coalesce(max(\"ID\"), 0) FROM %1").arg(administrations)) ||
        !query.next())
        return fail(query, error);
    // Every administration the insert adds has an ID above this value, which is how the answer
    // insert below finds them.
    const qint64 before = query.value(0).toLongLong();
    query.finish();
    // The function's user data is this address, so it must outlive the statement; thread_local
    // keeps seeds on different threads from sharing it.
    static thread_local QDateTime fallback;
    fallback = QDateTime::currentDateTime();
    // SQLITE_DIRECTONLY keeps the function out of triggers and views, so only the statements here
    // can call it.
    sqlite3_create_function_v2(native, "enrolment_moment", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                               &fallback, enrolmentMomentFunction, nullptr, nullptr, nullptr);
    QStringList answered;
    QStringList cases;
    // An Answer row counts when any item column is non-empty; each CASE branch maps item number n
    // to column n as text.
    for (int item = 1; item <= scale.itemCount(); ++item) {
        const QString column = Schema::quoted(scale.answerColumns().at(item - 1));
        answered << QStringLiteral("coalesce(a.%1, '') <> ''").arg(column);
        cases << QStringLiteral("WHEN %1 THEN CAST(a.%2 AS TEXT)").arg(item).arg(column);
    }
    // OR IGNORE: a code with two Answer rows keeps the first one, the one the screens show.
    query.prepare(
        QStringLiteral(
            "INSERT OR IGNORE INTO %1 (\"Code\", \"Scale\", \"Version\", \"Checksum\", \"Number\", "
            "\"AdministeredAt\") SELECT a.\"Code\", ?, ?, ?, 1, (SELECT "
            "enrolment_moment(i.\"Date\", i.\"Time\") FROM \"%2\" AS i WHERE i.\"Code\" = "
            "a.\"Code\" ORDER BY i.rowid LIMIT 1) FROM \"%3\" AS a WHERE a.\"Code\" IS NOT NULL "
            "AND (%4) AND NOT EXISTS (SELECT 1 FROM %1 AS x WHERE x.\"Scale\" = ? AND x.\"Code\" "
            "= a.\"Code\") ORDER BY a.rowid")
            .arg(administrations, TableName::Subjects, TableName::Answers,
                 answered.join(QStringLiteral(" OR "))));
    // Bound in placeholder order: Scale, Version and Checksum of the new rows, then the scale for
    // the NOT EXISTS test that skips codes already administered this scale; a code with no
    // Subjects row gets a NULL moment.
    for (const QString& value : {scale.id, ScaleAnswers::notNull(scale.version),
                                 ScaleAnswers::notNull(scale.checksum), scale.id})
        query.addBindValue(value);
    const bool added = query.exec();
    // The function is unregistered by recreating it without callbacks, whether or not the insert
    // worked, so no statement keeps the pointer to fallback.
    sqlite3_create_function_v2(native, "enrolment_moment", 2, SQLITE_UTF8, nullptr, nullptr,
                               nullptr, nullptr, nullptr);
    if (!added)
        return fail(query, error);
    // Their answers, from the same first Answer row of each code.
    QSqlQuery answers(db);
    // For each administration just added, the code's first Answer row is crossed with the item
    // list, and each item's value comes from its column; empty or NULL values get no row.
    answers.prepare(
        QStringLiteral(
            "INSERT INTO %1 (\"Administration\", \"Item\", \"Value\") SELECT id, item, value "
            "FROM (SELECT x.\"ID\" AS id, n.column1 AS number, n.column2 AS item, CASE "
            "n.column1 %3 END AS value FROM %2 AS x JOIN \"%5\" AS a ON a.rowid = (SELECT "
            "y.rowid FROM \"%5\" AS y WHERE y.\"Code\" = x.\"Code\" ORDER BY y.rowid LIMIT 1) "
            "CROSS JOIN (%4) AS n WHERE x.\"ID\" > ? AND x.\"Scale\" = ?) WHERE "
            "coalesce(value, '') <> '' ORDER BY id, number")
            .arg(SqlText::quoted(TableName::ScaleAnswers), administrations,
                 cases.join(QLatin1Char(' ')), itemValues(scale), TableName::Answers));
    // Binding order: the item pairs of the VALUES list, then the ID threshold, then the scale.
    bindItems(answers, scale);
    answers.addBindValue(before);
    answers.addBindValue(scale.id);
    return answers.exec() || fail(answers, error);
}

// The columns of the first subject table are the ones the audit trail compares.
static QStringList detailColumns()
{
    return Schema::subjectTables().first().columns;
}

SubjectDetails subjectDetails(const QString& code)
{
    // A subject with no row gives one empty string per column.
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    bool found = false;
    return firstRow(db, TableName::Subjects, detailColumns(), code, &found);
}

bool recordDetails(const QString& action, const QString& code, const SubjectDetails& before,
                   Failure* error)
{
    // before must be taken with subjectDetails before the change; the row is read again here and
    // only differing columns are logged.
    return AuditTrail::append(
        action, code, AuditTrail::changes(detailColumns(), before, subjectDetails(code)), error);
}

namespace {

// The scale's administrations to the subject, their answers in place (one read: the answers
// joined to their administrations, grouped here); latestOnly: only the latest one.
bool readAdministrations(QSqlDatabase& db, const QString& code, const Questionnaire& scale,
                         bool latestOnly, QList<Administration>* all, QList<qint64>* ids,
                         Failure* error)
{
    // The LEFT JOIN keeps an administration with no answers as one row with a NULL Item, ordered
    // by Number.
    QSqlQuery query(db);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT a.\"ID\", a.\"Number\", a.\"AdministeredAt\", a.\"Version\", "
                       "a.\"Checksum\", v.\"Item\", v.\"Value\" FROM %1 AS a LEFT JOIN %2 AS v ON "
                       "v.\"Administration\" = a.\"ID\" WHERE a.\"Scale\" = ? AND a.\"Code\" = ?%3 "
                       "ORDER BY a.\"Number\"")
            .arg(SqlText::quoted(TableName::ScaleAdministrations),
                 SqlText::quoted(TableName::ScaleAnswers),
                 latestOnly ? QStringLiteral(" AND ") + ScaleAnswers::latestCondition("a")
                            : QString()));
    query.addBindValue(scale.id);
    query.addBindValue(code);
    if (!query.exec())
        return fail(query, error);
    const ScaleAnswers::Places places(scale);
    qint64 current = -1;
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        // A new Administration starts whenever the ID changes, so the grouping relies on the rows
        // of one ID arriving next to each other.
        if (id != current || all->isEmpty()) {
            current = id;
            Administration one;
            one.number = query.value(1).toInt();
            one.administeredAt = query.value(2).toString();
            one.version = query.value(3).toString();
            one.checksum = query.value(4).toString();
            // Starts as itemCount empty answers; places.put fills the item each joined row names.
            one.answers = QStringList(scale.itemCount());
            *all << one;
            *ids << id;
        }
        // A NULL Item is an administration with no answers, which stays all empty.
        if (!query.isNull(5))
            places.put(all->last().answers, query.value(5).toString(), query.value(6).toString());
    }
    return true;
}

} // namespace

QList<Administration> administrations(const QString& code, const Questionnaire& scale,
                                      Failure* error)
{
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QList<Administration> all;
    QList<qint64> ids;
    // A closed connection gives an empty list and the connection's own error.
    if (!db.isOpen()) {
        if (error)
            *error = Database::lastError(Database::File::Subjects);
        return all;
    }
    // A failed read gives no partial list.
    if (!readAdministrations(db, code, scale, false, &all, &ids, error))
        all.clear();
    return all;
}

namespace {

// The subject's latest administration of the scale: its number (0 when there is none), its
// moment and its answers.
struct Latest
{
    // When exists is false, id and number are 0 and answers is itemCount empty strings, so
    // comparisons and number+1 still work.
    bool exists = false;
    qint64 id = 0;
    int number = 0;
    QString administeredAt;
    QStringList answers;
};

bool readLatest(QSqlDatabase& db, const QString& code, const Questionnaire& scale, Latest* latest,
                Failure* error)
{
    QList<Administration> found;
    QList<qint64> ids;
    if (!readAdministrations(db, code, scale, true, &found, &ids, error))
        return false;
    // The latestOnly read yields the latest administration first; ids lines up with found.
    latest->exists = !found.isEmpty();
    latest->id = latest->exists ? ids.first() : 0;
    latest->number = latest->exists ? found.first().number : 0;
    latest->administeredAt = latest->exists ? found.first().administeredAt : QString();
    latest->answers = latest->exists ? found.first().answers : QStringList(scale.itemCount());
    return true;
}

// Makes answers the latest administration's: they correct it (keeping its moment, unless it
// had no answer yet), or become administration 1; a new moment is at. Each changed answer goes
// to the audit trail.
bool correctLatest(QSqlDatabase& db, const QString& code, const Questionnaire& scale,
                   const QStringList& answers, const Latest& latest, const QString& at,
                   Failure* error)
{
    // With no administration, latest.answers is all empty, so every given answer counts as a
    // change.
    const QList<AuditTrail::Change> changes = answerChanges(scale, latest.answers, answers);
    if (!latest.exists) {
        if (!anyAnswer(answers))
            return true; // nothing administered yet
        return ScaleAnswers::insert(db, code, scale, 1, at, answers, error) &&
               AuditTrail::append(AuditTrail::Action::TestSave, code, changes, error);
    }
    if (changes.isEmpty())
        return true;
    // An administration with no answer yet takes the new moment; one with answers keeps when it
    // was given.
    const QString givenAt = anyAnswer(latest.answers) ? latest.administeredAt : at;
    return ScaleAnswers::update(db, latest.id, scale, givenAt, answers, error) &&
           AuditTrail::append(AuditTrail::Action::TestSave, code, changes, error);
}

// A retest: the answers are the next administration, dated now.
bool addNext(QSqlDatabase& db, const QString& code, const Questionnaire& scale,
             const QStringList& answers, const Latest& latest, const QString& at, Failure* error)
{
    // A retest logs every non-empty answer as new, plus the number change: latest 2 logs "2" to
    // "3", and no earlier administration logs "0" to "1".
    const QList<AuditTrail::Change> changes =
        answerChanges(scale, QStringList(scale.itemCount()), answers);
    return ScaleAnswers::insert(db, code, scale, latest.number + 1, at, answers, error) &&
           AuditTrail::append(
               AuditTrail::Action::Retest, code,
               QList<AuditTrail::Change>{{fieldOf(scale, AdministrationColumn::Number),
                                          QString::number(latest.number),
                                          QString::number(latest.number + 1)}} +
                   changes,
               error);
}

} // namespace

bool keepAnswersBeforeSave(const QString& code, const Questionnaire& scale, SaveKind kind,
                           const QDateTime& now, Failure* error)
{
    // Only a retest needs the stored answers kept first.
    if (kind != SaveKind::Retest)
        return true; // a correction changes the latest administration itself
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    // The lock comes before both reads, so the stored answers and the latest administration are
    // read as one save left them.
    if (!lockAnswerRows(db, TableName::Answers, code, error))
        return false;
    bool hasAnswerRow = false;
    const QStringList stored =
        firstRow(db, TableName::Answers, scale.answerColumns(), code, &hasAnswerRow);
    if (!hasAnswerRow)
        return true; // nothing to keep
    Latest latest;
    if (!readLatest(db, code, scale, &latest, error))
        return false;
    // The stored answers are already the latest administration, so nothing is added or re-dated.
    if (latest.exists && latest.answers == stored)
        return true; // already the latest administration: nothing to keep or date
    bool enrolled = false;
    const QStringList enrolment = firstRow(
        db, TableName::Subjects, {SubjectColumn::Date, SubjectColumn::Time}, code, &enrolled);
    // Dated from the subject's first enrolment date and time; a missing or unreadable date falls
    // back to now.
    const QString at = momentText(enrolmentMoment(enrolment.value(0), enrolment.value(1), now));
    return correctLatest(db, code, scale, stored, latest, at, error);
}

bool recordAnswers(const QString& code, const Questionnaire& scale, SaveKind kind,
                   const QDateTime& now, Failure* error)
{
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    bool hasAnswerRow = false;
    // Reads the Answer row the save left, which becomes the latest administration or the next one.
    const QStringList answers =
        firstRow(db, TableName::Answers, scale.answerColumns(), code, &hasAnswerRow);
    if (!hasAnswerRow)
        return true; // no answers to record
    Latest latest;
    if (!readLatest(db, code, scale, &latest, error))
        return false;
    // Both paths date new answers now; a correction keeps an administration's existing moment
    // unless it had no answers.
    const QString at = momentText(now);
    if (kind == SaveKind::Correction)
        return correctLatest(db, code, scale, answers, latest, at, error);
    return addNext(db, code, scale, answers, latest, at, error);
}

bool recordGiven(const QString& code, const Questionnaire& scale, SaveKind kind,
                 const QDateTime& now, const QStringList& answers, Failure* error)
{
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    Latest latest;
    // Unlike recordAnswers, the answers come from the caller; the lock is taken on the subject's
    // Subjects rows before the latest administration is read.
    if (!lockAnswerRows(db, TableName::Subjects, code, error) ||
        !readLatest(db, code, scale, &latest, error))
        return false;
    const QString at = momentText(now);
    if (kind == SaveKind::Correction)
        return correctLatest(db, code, scale, answers, latest, at, error);
    return addNext(db, code, scale, answers, latest, at, error);
}

} // namespace SubjectHistory
