/*
 * Writes administrations of any scale to the subject file: one ScaleAdministration row per
 * administration and one ScaleAnswer row per non-empty answer, keyed by the scale's linkIds.
 * insert() adds the administration row, takes its new key through the dialect, and then inserts
 * the answers under that key. update() rewrites the row's moment, version and checksum and
 * replaces its answers. Places and latestCondition serve readers: Places maps a stored linkId back
 * to its position in the answers, and latestCondition selects each subject's latest administration
 * of a scale. Failures go to the optional Failure pointer through fail().
 */
#include "data/ScaleAnswers.h"

#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/Dialect.h"
#include "data/SqlText.h"
#include "questionnaire/Questionnaires.h"

#include <QSqlQuery>

namespace ScaleAnswers {

namespace {

// Always returns false, so callers can write exec() || fail(...); error may be null, and then the
// failure is not passed on.
bool fail(const QSqlQuery& query, Failure* error)
{
    if (error)
        *error = DataFailure::ofStatement(query);
    return false;
}

// The answers given, one row each, in a single statement.
bool insertAnswers(QSqlDatabase& db, qint64 id, const Questionnaire& scale,
                   const QStringList& answers, Failure* error)
{
    QVariantList values;
    for (int item = 1; item <= scale.itemCount(); ++item) {
        // value() gives an empty string when the list is shorter than the scale, so missing
        // trailing answers are skipped like empty ones.
        const QString answer = answers.value(item - 1);
        if (!answer.isEmpty())
            values << id << scale.linkId(item) << answer;
    }
    // When no answers were given, no statement is run at all, which also avoids building an insert
    // with no value rows.
    if (values.isEmpty())
        return true;
    using namespace ScaleAnswerColumn;
    QSqlQuery insert(db);
    // One multi-row insert: the base statement carries one (?, ?, ?) group and one more group is
    // added per extra answer; for example, 4 answers give 12 values and 3 extra groups.
    insert.prepare(SqlText::insert(TableName::ScaleAnswers, {Administration, Item, Value}) +
                   QStringLiteral(", (?, ?, ?)").repeated(values.size() / 3 - 1));
    for (const QVariant& value : std::as_const(values))
        insert.addBindValue(value);
    return insert.exec() || fail(insert, error);
}

} // namespace

QString notNull(const QString& text)
{
    // Version and Checksum are declared NOT NULL, so a null QString is replaced by a non-null
    // empty one.
    return text.isNull() ? QStringLiteral("") : text;
}

bool keptInAnswer(const Questionnaire& scale)
{
    return scale.id == Questionnaires::GeriatricDepressionId;
}

Places::Places(const Questionnaire& scale) : count_(scale.itemCount())
{
    // Each linkId maps to a 0-based place, so item 1 is place 0.
    for (int item = 1; item <= count_; ++item)
        index_.insert(scale.linkId(item), item - 1);
}

void Places::put(QStringList& answers, const QString& item, const QString& value) const
{
    const int at = index_.value(item, -1);
    // An unknown linkId, or a place beyond a shorter answers list, is ignored instead of growing
    // the list.
    if (at >= 0 && at < answers.size())
        answers[at] = value;
}

QString latestCondition(const QString& alias)
{
    using namespace AdministrationColumn;
    // Correlated subquery: a row qualifies when its Number is the highest among the rows with the
    // same scale and subject code; for example, of administrations numbered 1, 2 and 3, only 3 is
    // kept.
    return QStringLiteral("%1.%2 = (SELECT max(x.%2) FROM %3 AS x WHERE x.%4 = %1.%4 AND x.%5 = "
                          "%1.%5)")
        .arg(alias, SqlText::quoted(Number), SqlText::quoted(TableName::ScaleAdministrations),
             SqlText::quoted(Scale), SqlText::quoted(SubjectColumn::Code));
}

bool insert(QSqlDatabase& db, const QString& code, const Questionnaire& scale, int number,
            const QString& at, const QStringList& answers, Failure* error, qint64* id)
{
    using namespace AdministrationColumn;
    const SqlDialect& dialect = SqlDialect::of(Database::File::Subjects);
    QSqlQuery query(db);
    query.prepare(
        SqlText::insert(TableName::ScaleAdministrations,
                        {SubjectColumn::Code, Scale, Version, Checksum, Number, AdministeredAt},
                        dialect.returningKey()));
    for (const QVariant& value :
         QVariantList{code, scale.id, notNull(scale.version), notNull(scale.checksum), number, at})
        query.addBindValue(value);
    if (!query.exec())
        return fail(query, error);
    // The key is read through the dialect that also supplied the statement's returning clause, and
    // finish() releases the result before the answers are inserted on the same connection.
    const qint64 key = dialect.insertedKey(query);
    query.finish();
    if (id)
        *id = key;
    return insertAnswers(db, key, scale, answers, error);
}

bool update(QSqlDatabase& db, qint64 id, const Questionnaire& scale, const QString& at,
            const QStringList& answers, Failure* error)
{
    using namespace AdministrationColumn;
    QSqlQuery query(db);
    query.prepare(SqlText::update(TableName::ScaleAdministrations,
                                  {AdministeredAt, Version, Checksum},
                                  SqlText::quoted(SubjectColumn::Id) + QStringLiteral(" = ?")));
    for (const QVariant& value :
         QVariantList{at, notNull(scale.version), notNull(scale.checksum), id})
        query.addBindValue(value);
    if (!query.exec())
        return fail(query, error);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                      .arg(SqlText::quoted(TableName::ScaleAnswers),
                           SqlText::quoted(ScaleAnswerColumn::Administration)));
    query.addBindValue(id);
    // The old answers are deleted before the new ones are inserted, because UNIQUE(Administration,
    // Item) would reject inserting an item again; the three statements are not wrapped in a
    // transaction here.
    return (query.exec() || fail(query, error)) && insertAnswers(db, id, scale, answers, error);
}

} // namespace ScaleAnswers
