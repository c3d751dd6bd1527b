#include "data/Signatures.h"

#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Operator.h"
#include "data/ScaleAnswers.h"
#include "data/SqlText.h"
#include "data/SubjectHistory.h"
#include "data/TrailChain.h"
#include "data/Transaction.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

namespace Signatures {

namespace {

constexpr Database::File Subjects = Database::File::Subjects;

QString q(const QString& name)
{
    return SqlText::quoted(name);
}

const QStringList& signatureColumns()
{
    using namespace SignatureColumn;
    static const QStringList columns{SubjectColumn::Id,
                                     SignatureColumn::Administration,
                                     SubjectColumn::Code,
                                     Scale,
                                     Version,
                                     Checksum,
                                     Number,
                                     Person,
                                     SignedAt,
                                     Meaning,
                                     Content,
                                     State,
                                     Reason,
                                     ChangedAt,
                                     ChangedBy};
    return columns;
}

bool run(QSqlQuery& query, const QString& statement, const QVariantList& values, Failure* error)
{
    query.prepare(statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (query.exec())
        return true;
    *error = DataFailure::ofStatement(query);
    return false;
}

Signature signatureOf(const QSqlQuery& row)
{
    Signature one;
    one.id = row.value(0).toLongLong();
    one.administration = row.value(1).toLongLong();
    one.code = row.value(2).toString();
    one.scale = row.value(3).toString();
    one.version = row.value(4).toString();
    one.checksum = row.value(5).toString();
    one.number = row.value(6).toInt();
    one.person = row.value(7).toString();
    one.signedAt = row.value(8).toString();
    one.meaning = row.value(9).toString();
    one.content = row.value(10).toString();
    one.state = row.value(11).toString();
    one.reason = row.value(12).toString();
    one.changedAt = row.value(13).toString();
    one.changedBy = row.value(14).toString();
    return one;
}

// The signatures on db that meet condition (on alias s), oldest first.
bool readSignatures(QSqlDatabase& db, const QString& condition, const QVariantList& values,
                    QList<Signature>* into, Failure* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!run(query,
             QStringLiteral("SELECT %1 FROM %2 AS s WHERE %3 ORDER BY s.%4")
                 .arg(SqlText::quotedList(signatureColumns(), QStringLiteral("s.")),
                      q(TableName::Signatures), condition, q(SubjectColumn::Id)),
             values, error))
        return false;
    while (query.next())
        *into << signatureOf(query);
    return true;
}

// The hash of what an administration holds: its scale, version, checksum, code, number and
// moment, then each answer given (item and value, by item).
QString contentOf(const QList<QVariant>& fields, QList<std::pair<QString, QString>> answers)
{
    std::sort(answers.begin(), answers.end());
    QList<QVariant> all = fields;
    for (const auto& [item, value] : std::as_const(answers))
        all << item << value;
    return TrailChain::hashOf(QString(), all);
}

// The administrations on db that meet condition (on alias a), each with the hash of what it
// holds, in ID order.
bool readAdministrations(QSqlDatabase& db, const QString& condition, const QVariantList& values,
                         QList<Administration>* into, Failure* error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    using namespace AdministrationColumn;
    if (!run(query,
             QStringLiteral("SELECT a.%1, a.%2, a.%3, a.%4, a.%5, a.%6, a.%7, v.%8, v.%9 FROM %10 "
                            "AS a LEFT JOIN %11 AS v ON v.%12 = a.%1 WHERE %13 ORDER BY a.%1")
                 .arg(q(SubjectColumn::Id), q(SubjectColumn::Code), q(Scale), q(Version),
                      q(Checksum), q(Number), q(AdministeredAt), q(ScaleAnswerColumn::Item),
                      q(ScaleAnswerColumn::Value))
                 .arg(q(TableName::ScaleAdministrations), q(TableName::ScaleAnswers),
                      q(ScaleAnswerColumn::Administration), condition),
             values, error))
        return false;
    QList<QVariant> fields;
    QList<std::pair<QString, QString>> answers;
    const auto finish = [&] {
        if (!into->isEmpty() && into->last().content.isEmpty())
            into->last().content = contentOf(fields, answers);
    };
    while (query.next()) {
        const qint64 id = query.value(0).toLongLong();
        if (into->isEmpty() || into->last().id != id) {
            finish();
            Administration one;
            one.id = id;
            one.code = query.value(1).toString();
            one.scale = query.value(2).toString();
            one.version = query.value(3).toString();
            one.checksum = query.value(4).toString();
            one.number = query.value(5).toInt();
            one.administeredAt = query.value(6).toString();
            *into << one;
            fields = {
                one.scale,         one.version, one.checksum, one.code, QString::number(one.number),
                one.administeredAt};
            answers.clear();
        }
        if (!query.isNull(7))
            answers.append({query.value(7).toString(), query.value(8).toString()});
    }
    finish();
    return true;
}

// Each signature under its administration.
void attach(QList<Administration>& administrations, const QList<Signature>& signatures)
{
    for (Administration& one : administrations) {
        for (const Signature& signature : signatures) {
            if (signature.administration == one.id)
                one.signatures << signature;
        }
    }
}

Failure unreadable(const Failure& cause)
{
    return DataFailure::within(Failure::Kind::Unreadable, ReadStep, cause);
}

QString fieldOf(const QString& scale, int number)
{
    return QStringLiteral("Signature.%1.%2").arg(scale).arg(number);
}

// Takes the write lock of the administration's row for the rest of the transaction: a second
// room signing it waits here for the first. False (and *found false) when it is not there.
bool lockAdministration(QSqlDatabase& db, qint64 id, bool* found, Failure* error)
{
    QSqlQuery lock(db);
    if (!run(lock,
             QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %3 = ?")
                 .arg(q(TableName::ScaleAdministrations), q(SubjectColumn::Code),
                      q(SubjectColumn::Id)),
             {id}, error))
        return false;
    *found = lock.numRowsAffected() > 0;
    return true;
}

bool insertSignature(QSqlDatabase& db, Signature* signature, Failure* error)
{
    using namespace SignatureColumn;
    const SqlDialect& dialect = SqlDialect::of(Subjects);
    QSqlQuery insert(db);
    if (!run(insert,
             SqlText::insert(TableName::Signatures,
                             {SignatureColumn::Administration, SubjectColumn::Code, Scale, Version,
                              Checksum, Number, Person, SignedAt, Meaning, Content, State},
                             dialect.returningKey()),
             {signature->administration, signature->code, signature->scale, signature->version,
              signature->checksum, signature->number, signature->person, signature->signedAt,
              signature->meaning, signature->content, signature->state},
             error))
        return false;
    signature->id = dialect.insertedKey(insert);
    return true;
}

// The signing itself, inside the transaction: *refusal set when the administration may not be
// signed as asked.
bool signWithin(QSqlDatabase& db, const Request& request, Signature* made, Failure* refusal,
                Failure* error)
{
    bool found = false;
    if (!lockAdministration(db, request.administration, &found, error))
        return false;
    QList<Administration> administrations;
    if (found && !readAdministrations(db, QStringLiteral("a.%1 = ?").arg(q(SubjectColumn::Id)),
                                      {request.administration}, &administrations, error))
        return false;
    if (administrations.isEmpty()) {
        *refusal = Failure::of(Failure::Kind::NotFound, GoneStep);
        return true;
    }
    const Administration& administration = administrations.first();
    QList<Signature> inForce;
    if (!readSignatures(db,
                        QStringLiteral("s.%1 = ? AND s.%2 = ?")
                            .arg(q(SignatureColumn::Administration), q(SignatureColumn::State)),
                        {request.administration, Signed}, &inForce, error))
        return false;
    if (!inForce.isEmpty()) {
        *refusal = Failure::of(Failure::Kind::Refused, TakenStep)
                       .naming({inForce.first().person, inForce.first().signedAt});
        return true;
    }
    if (!request.shownContent.isEmpty() && request.shownContent != administration.content) {
        *refusal = Failure::of(Failure::Kind::Refused, ChangedStep);
        return true;
    }
    made->administration = administration.id;
    made->code = administration.code;
    made->scale = administration.scale;
    made->version = administration.version;
    made->checksum = administration.checksum;
    made->number = administration.number;
    made->person = request.person;
    made->signedAt = SubjectHistory::momentText(request.now);
    made->meaning = request.meaning;
    made->content = administration.content;
    made->state = Signed;
    return insertSignature(db, made, error) &&
           AuditTrail::append(TrailAction::Sign, made->code,
                              {{fieldOf(made->scale, made->number), QString(), made->meaning}},
                              error);
}

// Marks the signature superseded, with why, when and by whom, and trails it.
bool supersede(QSqlDatabase& db, const Signature& signature, const QString& reason,
               const QString& at, Failure* error)
{
    using namespace SignatureColumn;
    QSqlQuery update(db);
    return run(update,
               SqlText::update(TableName::Signatures, {State, Reason, ChangedAt, ChangedBy},
                               q(SubjectColumn::Id) + QStringLiteral(" = ?")),
               {Superseded, reason, at, Operator::name(), signature.id}, error) &&
           AuditTrail::append(TrailAction::Supersede, signature.code,
                              {{fieldOf(signature.scale, signature.number), Signed, reason}},
                              error);
}

} // namespace

const Signature* Administration::inForce() const
{
    for (const Signature& signature : signatures) {
        if (signature.inForce())
            return &signature;
    }
    return nullptr;
}

bool Administration::intact() const
{
    const Signature* signature = inForce();
    return signature && signature->content == content;
}

namespace {

// A condition on the administrations (alias a) or on the signatures (alias s), with its values.
struct Where
{
    QString condition;
    QVariantList values;
};

// The administrations one condition picks, each with its signatures among those the other picks.
Failure readSigned(const Where& administrations, const Where& signatures,
                   QList<Administration>* found)
{
    found->clear();
    QSqlDatabase db = Database::connection(Subjects);
    if (!db.isOpen())
        return unreadable(Database::lastError(Subjects));
    Failure error;
    QList<Signature> read;
    if (!readAdministrations(db, administrations.condition, administrations.values, found,
                             &error) ||
        !readSignatures(db, signatures.condition, signatures.values, &read, &error)) {
        found->clear();
        return unreadable(error);
    }
    attach(*found, read);
    return Failure::none();
}

} // namespace

Failure ofSubject(const QString& code, const QString& scale, QList<Administration>* into)
{
    const QString condition =
        QStringLiteral("%1.%2 = ? AND %1.%3 = ?")
            .arg(QStringLiteral("%1"), q(SubjectColumn::Code), q(AdministrationColumn::Scale));
    if (Failure failed = readSigned({condition.arg(QStringLiteral("a")), {code, scale}},
                                    {condition.arg(QStringLiteral("s")), {code, scale}}, into))
        return failed;
    std::sort(into->begin(), into->end(),
              [](const Administration& a, const Administration& b) { return a.number < b.number; });
    return Failure::none();
}

Failure administration(qint64 id, Administration* into)
{
    QList<Administration> found;
    if (Failure failed = readSigned(
            {QStringLiteral("a.%1 = ?").arg(q(SubjectColumn::Id)), {id}},
            {QStringLiteral("s.%1 = ?").arg(q(SignatureColumn::Administration)), {id}}, &found))
        return failed;
    if (found.isEmpty())
        return Failure::of(Failure::Kind::NotFound, GoneStep);
    *into = found.first();
    return Failure::none();
}

// The administrations are found from the scale's signatures, far fewer than its administrations:
// a condition on the administration's own scale has the database walk every one of them. The
// scale is checked on each administration read instead.
Failure signedLatest(const QString& scale, QHash<QString, Administration>* into)
{
    into->clear();
    using namespace SignatureColumn;
    const QString bySignature = QStringLiteral("s.%1 = ? AND s.%2 = ?").arg(q(Scale), q(State));
    QList<Administration> found;
    if (Failure failed = readSigned(
            {QStringLiteral("a.%1 IN (SELECT s.%2 FROM %3 AS s WHERE %4) AND %5")
                 .arg(q(SubjectColumn::Id), q(SignatureColumn::Administration),
                      q(TableName::Signatures), bySignature, ScaleAnswers::latestCondition("a")),
             {scale, Signed}},
            {bySignature, {scale, Signed}}, &found))
        return failed;
    for (const Administration& one : std::as_const(found)) {
        if (one.scale == scale)
            into->insert(one.code, one);
    }
    return Failure::none();
}

Failure sign(const Request& request, Signature* made)
{
    Signature signature;
    Failure refusal;
    Failure problem;
    bool written = false;
    {
        Transaction transaction(Subjects);
        QSqlDatabase db = Database::connection(Subjects);
        if (!transaction.isActive())
            problem = transaction.failure();
        else if (signWithin(db, request, &signature, &refusal, &problem) && !refusal) {
            written = transaction.commit();
            if (!written)
                problem = transaction.failure();
        }
    }
    if (refusal)
        return refusal;
    if (!written)
        return DataFailure::within(Failure::Kind::Unwritten, WriteStep, problem);
    if (made)
        *made = signature;
    return Failure::none();
}

Failure trailRefusal(const Administration& administration, const QString& why)
{
    Failure problem;
    {
        Transaction transaction(Subjects);
        if (!transaction.isActive())
            problem = transaction.failure();
        else if (AuditTrail::append(
                     TrailAction::Refused, administration.code,
                     {{fieldOf(administration.scale, administration.number), QString(), why}},
                     &problem) &&
                 transaction.commit())
            return Failure::none();
        else if (!problem)
            problem = transaction.failure();
    }
    return DataFailure::within(Failure::Kind::Unwritten, WriteStep, problem);
}

bool supersedeChanged(const QString& code, const QString& scale, const QString& reason,
                      const QDateTime& now, Failure* error)
{
    QSqlDatabase db = Database::connection(Subjects);
    QList<Signature> inForce;
    if (!readSignatures(
            db,
            QStringLiteral("s.%1 = ? AND s.%2 = ? AND s.%3 = ?")
                .arg(q(SubjectColumn::Code), q(SignatureColumn::Scale), q(SignatureColumn::State)),
            {code, scale, Signed}, &inForce, error))
        return false;
    if (inForce.isEmpty())
        return true;
    QList<Administration> administrations;
    if (!readAdministrations(db,
                             QStringLiteral("a.%1 = ? AND a.%2 = ?")
                                 .arg(q(SubjectColumn::Code), q(AdministrationColumn::Scale)),
                             {code, scale}, &administrations, error))
        return false;
    const QString at = SubjectHistory::momentText(now);
    for (const Signature& signature : std::as_const(inForce)) {
        const auto held = std::find_if(
            administrations.cbegin(), administrations.cend(),
            [&](const Administration& one) { return one.id == signature.administration; });
        if (held != administrations.cend() && held->content == signature.content)
            continue;
        if (reason.trimmed().isEmpty()) {
            *error = Failure::of(Failure::Kind::Refused, ReasonStep)
                         .naming({signature.person, signature.signedAt});
            return false;
        }
        if (!supersede(db, signature, reason.trimmed(), at, error))
            return false;
    }
    return true;
}

bool needsReason(const Failure& failure)
{
    for (const Failure* one = &failure; one; one = one->cause.get()) {
        if (one->step == ReasonStep)
            return true;
    }
    return false;
}

} // namespace Signatures
