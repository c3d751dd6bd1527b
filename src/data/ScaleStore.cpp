/*
 * Keeps installed scale definitions in the subject file's Scale table and hands them to the
 * Questionnaires registry. readFile() loads and checks a definition from disk. install() and
 * setEnabled() each check the current row, then write it and its AuditTrail row inside one
 * Transaction. list(), definition() and load() read rows through readRows(), which selects the six
 * columns in ID order. Store errors are returned as Failure, while problems with a definition
 * itself are reported as DefinitionProblem.
 */
#include "data/ScaleStore.h"

#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "data/DataFailure.h"
#include "data/Database.h"
#include "data/SmallFile.h"
#include "data/SqlText.h"
#include "data/Transaction.h"
#include "questionnaire/Questionnaires.h"
#include "questionnaire/ScaleDefinition.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSqlError>
#include <QSqlQuery>

namespace ScaleStore {

namespace {

using namespace ScaleColumn;
using Kind = DefinitionProblem::Kind;

const QString ListStep = QStringLiteral("list-scales");
const QString InstallStep = QStringLiteral("install-scale");
const QString SwitchStep = QStringLiteral("switch-scale");

Failure failed(Failure::Kind kind, const QString& step, const QString& detail)
{
    return Failure::of(kind, step, detail);
}

// The connection to the subjects' store; a failure naming why it is not open.
Failure connect(QSqlDatabase* db, const QString& step)
{
    *db = Database::connection(Database::File::Subjects);
    // An already open connection is used as it is; otherwise the subject file's last error is
    // wrapped as Unreadable under the caller's step.
    if (db->isOpen())
        return Failure::none();
    return DataFailure::within(Failure::Kind::Unreadable, step,
                               Database::lastError(Database::File::Subjects));
}

Failure ofQuery(const QSqlQuery& query, Failure::Kind kind, const QString& step)
{
    // The failure is noted with Database before it is wrapped, so Database's record of the subject
    // file's last error matches what is returned.
    Database::noteFailure(Database::File::Subjects, query.lastError());
    return DataFailure::within(kind, step, DataFailure::ofStatement(query));
}

bool exec(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    // Values are bound by position in list order, so they must follow the statement's ? marks.
    query.prepare(statement);
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

QString selectRows(const QString& where = {})
{
    // The column order here fixes the indexes that readRows reads, 0 for Scale through 5 for
    // InstalledAt; rows are ordered by ID.
    return SqlText::Select{{SqlText::quoted(Scale), SqlText::quoted(Version),
                            SqlText::quoted(Checksum), SqlText::quoted(Definition),
                            SqlText::quoted(Enabled), SqlText::quoted(InstalledAt)},
                           SqlText::quoted(TableName::Scales),
                           where.isEmpty() ? QStringList{} : QStringList{where},
                           SqlText::quoted(SubjectColumn::Id)}
        .text();
}

// The condition naming one id and version.
QString ofIdAndVersion()
{
    return SqlText::quoted(Scale) + QStringLiteral(" = ? AND ") + SqlText::quoted(Version) +
           QStringLiteral(" = ?");
}

// Every stored row with its definition as read; a definition that no longer reads is named in
// *unread.
struct Stored
{
    Row row;
    QByteArray definition;
};

Failure readRows(QList<Stored>* rows, const QString& where = {}, const QVariantList& values = {})
{
    QSqlDatabase db;
    if (Failure refused = connect(&db, ListStep))
        return refused;
    QSqlQuery query(db);
    // Forward-only, because the rows are read once and in order.
    query.setForwardOnly(true);
    if (!exec(query, selectRows(where), values))
        return ofQuery(query, Failure::Kind::Unreadable, ListStep);
    // Rows are appended to *rows, which is not cleared here.
    while (query.next()) {
        Stored stored;
        stored.row.id = query.value(0).toString();
        stored.row.version = query.value(1).toString();
        stored.row.checksum = query.value(2).toString();
        // The definition text is kept as UTF-8 bytes for ScaleDefinition::read.
        stored.definition = query.value(3).toString().toUtf8();
        // Enabled is stored as an integer, and any non-zero value counts as on.
        stored.row.enabled = query.value(4).toInt() != 0;
        stored.row.installedAt = query.value(5).toString();
        rows->append(stored);
    }
    return Failure::none();
}

// The problem of installing scale where a definition of its id and version with checksum is.
DefinitionProblem conflict(const Questionnaire& scale, const QString& checksum)
{
    // The same id, version and checksum means the same definition, so there is no problem; a
    // different checksum means the version is already taken by other content.
    if (checksum == scale.checksum)
        return DefinitionProblem::none();
    return DefinitionProblem::of(Kind::VersionTaken, QStringLiteral("version"),
                                 scale.id + QLatin1Char(' ') + scale.version);
}

QString now()
{
    const QDateTime moment = QDateTime::currentDateTime();
    // Local time is converted to a fixed offset so that the ISO string carries that offset, for
    // example ending in +02:00.
    return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate);
}

} // namespace

DefinitionProblem readFile(const QString& path, Questionnaire* scale)
{
    Failure problem;
    // The read is limited to MaximumBytes.
    const std::optional<QByteArray> bytes =
        SmallFile::read(path, ScaleDefinition::MaximumBytes, &problem);
    if (!bytes) {
        // When the read fails, the file is examined to name the reason, checked in order: missing,
        // not a regular file, larger than allowed, and otherwise the words from the failed read.
        const QFileInfo file(path);
        if (!file.exists())
            return DefinitionProblem::of(Kind::Unreadable, path, QStringLiteral("no such file"));
        if (!file.isFile())
            return DefinitionProblem::of(Kind::NotRegularFile, path);
        if (file.size() > ScaleDefinition::MaximumBytes)
            return DefinitionProblem::of(Kind::TooLarge, path,
                                         QString::number(ScaleDefinition::MaximumBytes));
        return DefinitionProblem::of(Kind::Unreadable, path, problem.detail);
    }
    return ScaleDefinition::read(*bytes, scale);
}

Failure install(const Questionnaire& scale, DefinitionProblem* refused, bool* alreadyInstalled)
{
    *refused = DefinitionProblem::none();
    if (alreadyInstalled)
        *alreadyInstalled = false;
    // The built-in scale is never written to the table: content identical to the built-in one
    // counts as installed, and anything else is refused with the field id.
    if (scale.id == Questionnaires::GeriatricDepressionId) {
        const Questionnaire& builtIn = Questionnaires::standard();
        if (scale.version != builtIn.version || scale.checksum != builtIn.checksum)
            *refused = DefinitionProblem::of(Kind::BuiltIn, QStringLiteral("id"), scale.id);
        else if (alreadyInstalled)
            *alreadyInstalled = true;
        return Failure::none();
    }
    QSqlDatabase db;
    if (Failure refusedStore = connect(&db, InstallStep))
        return refusedStore;
    // The lookup and the insert run in one transaction, so the check and the write see the same
    // table.
    Transaction transaction(Database::File::Subjects);
    if (!transaction.isActive())
        return DataFailure::within(Failure::Kind::Unwritten, InstallStep, transaction.failure());
    QSqlQuery query(db);
    if (!exec(query,
              SqlText::Select{{SqlText::quoted(Checksum)},
                              SqlText::quoted(TableName::Scales),
                              {ofIdAndVersion()}}
                  .text(),
              {scale.id, scale.version}))
        return ofQuery(query, Failure::Kind::Unwritten, InstallStep);
    // A row for this id and version already exists, so nothing is written; alreadyInstalled is set
    // only when the checksum matched.
    if (query.next()) {
        *refused = conflict(scale, query.value(0).toString());
        if (alreadyInstalled)
            *alreadyInstalled = !refused->failed();
        return Failure::none();
    }
    // What is stored is the definition serialized again from the parsed scale, not the bytes read
    // from the file.
    const QString definition =
        QString::fromUtf8(QJsonDocument(ScaleDefinition::toJson(scale)).toJson());
    // New rows start switched on and record the local install moment.
    if (!exec(query,
              SqlText::insert(TableName::Scales,
                              {Scale, Version, Checksum, Definition, Enabled, InstalledAt}),
              {scale.id, scale.version, scale.checksum, definition, 1, now()}))
        return ofQuery(query, Failure::Kind::Unwritten, InstallStep);
    Failure untrailed;
    // The trail row has no subject code: its field is the scale id, its old value is empty and its
    // new value is the version and checksum joined by a space.
    if (!AuditTrail::append(
            TrailAction::Install, QString(),
            {{scale.id, QString(), scale.version + QLatin1Char(' ') + scale.checksum}}, &untrailed))
        return DataFailure::within(Failure::Kind::Unwritten, InstallStep, untrailed);
    if (!transaction.commit())
        return DataFailure::within(Failure::Kind::Unwritten, InstallStep, transaction.failure());
    return Failure::none();
}

Failure list(QList<Row>* rows)
{
    QList<Stored> stored;
    if (Failure refused = readRows(&stored))
        return refused;
    // The list is cleared only after a successful read, so a failure leaves the caller's list as
    // it was.
    rows->clear();
    for (Stored& each : stored) {
        Questionnaire scale;
        // read() returns a problem that tests true on failure; title and item count are filled
        // only when the definition reads, otherwise the row keeps an empty title and 0 items.
        if (!ScaleDefinition::read(each.definition, &scale)) {
            each.row.title = scale.title;
            each.row.items = scale.itemCount();
        }
        rows->append(each.row);
    }
    return Failure::none();
}

Failure definition(const QString& id, const QString& version, QByteArray* json)
{
    QList<Stored> stored;
    if (Failure refused = readRows(&stored, ofIdAndVersion(), {id, version}))
        return refused;
    *json = stored.isEmpty() ? QByteArray() : stored.first().definition;
    return Failure::none();
}

Failure setEnabled(const QString& id, const QString& version, bool enabled)
{
    QSqlDatabase db;
    if (Failure refused = connect(&db, SwitchStep))
        return refused;
    Transaction transaction(Database::File::Subjects);
    if (!transaction.isActive())
        return DataFailure::within(Failure::Kind::Unwritten, SwitchStep, transaction.failure());
    QSqlQuery query(db);
    if (!exec(query,
              SqlText::Select{{SqlText::quoted(Enabled)},
                              SqlText::quoted(TableName::Scales),
                              {ofIdAndVersion()}}
                  .text(),
              {id, version}))
        return ofQuery(query, Failure::Kind::Unwritten, SwitchStep);
    // With no row for the id and version, NotFound is returned with the id and version as detail,
    // and nothing is written.
    if (!query.next())
        return failed(Failure::Kind::NotFound, SwitchStep, id + QLatin1Char(' ') + version);
    const bool wasEnabled = query.value(0).toInt() != 0;
    // When the version is already in the requested state, success is returned without an update or
    // a trail row.
    if (wasEnabled == enabled)
        return Failure::none();
    if (!exec(query, SqlText::update(TableName::Scales, {Enabled}, ofIdAndVersion()),
              {enabled ? 1 : 0, id, version}))
        return ofQuery(query, Failure::Kind::Unwritten, SwitchStep);
    // The trail row records the state before and after, using AuditTrail's on and off values.
    const auto state = [](bool on) { return on ? AuditTrail::StateOn : AuditTrail::StateOff; };
    Failure untrailed;
    if (!AuditTrail::append(TrailAction::Switch, QString(),
                            {{id + QLatin1Char(' ') + version, state(wasEnabled), state(enabled)}},
                            &untrailed))
        return DataFailure::within(Failure::Kind::Unwritten, SwitchStep, untrailed);
    if (!transaction.commit())
        return DataFailure::within(Failure::Kind::Unwritten, SwitchStep, transaction.failure());
    return Failure::none();
}

Failure load()
{
    QList<Stored> stored;
    if (Failure refused = readRows(&stored))
        return refused;
    QList<Questionnaires::Installed> installed;
    QStringList unread;
    for (const Stored& each : std::as_const(stored)) {
        Questionnaire scale;
        // A definition is left out when it no longer parses or when the checksum computed from it
        // differs from the stored one.
        if (ScaleDefinition::read(each.definition, &scale) || scale.checksum != each.row.checksum)
            unread << each.row.id + QLatin1Char(' ') + each.row.version;
        else
            installed.append({scale, each.row.enabled});
    }
    // The registry is set even when some rows were unread, so the readable scales stay available
    // while the failure names the rest, joined by commas.
    Questionnaires::setInstalled(installed);
    if (!unread.isEmpty())
        return failed(Failure::Kind::Unreadable, QStringLiteral("load-scales"),
                      unread.join(QStringLiteral(", ")));
    return Failure::none();
}

} // namespace ScaleStore
