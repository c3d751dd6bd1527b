#include "data/ExportCursor.h"

#include "data/Columns.h"
#include "data/Database.h"
#include "data/ScaleAnswers.h"
#include "data/Schema.h"
#include "data/ServerStore.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using Schema::quoted;

using AdministrationColumn::AdministeredAt;
using AdministrationColumn::Number;
// The answers of administration a as one JSON object, item linkId -> value, read through the
// answers' index on their administration: one row per administration however many items it has
// (an empty object, or none on a server, when nothing was answered).
QString answersObject(bool onServer)
{
    return QStringLiteral("(SELECT %1(v.%2, v.%3) FROM %4 AS v WHERE v.%5 = a.%6)")
        .arg(onServer ? QStringLiteral("json_object_agg") : QStringLiteral("json_group_object"),
             quoted(ScaleAnswerColumn::Item), quoted(ScaleAnswerColumn::Value),
             quoted(TableName::ScaleAnswers), quoted(ScaleAnswerColumn::Administration),
             quoted(SubjectColumn::Id));
}

QStringList selectedExpressions()
{
    // The code is the administration's own: it stays when the subject's row is missing.
    QStringList expressions;
    for (const QString& column : ExportCursor::subjectColumns())
        expressions << (column == SubjectColumn::Code ? QStringLiteral("a.")
                                                      : QStringLiteral("s.")) +
                           quoted(column);
    expressions << QStringLiteral("a.") + quoted(Number)
                << QStringLiteral("a.") + quoted(AdministeredAt);
    return expressions;
}

// An administration of the scale with its subject's details: the first IDE row of its code (an
// administration whose subject is missing keeps empty details), narrowed by the filter.
QString fromWhere(const ExportCursor::Filter& filter)
{
    const QString code = quoted(SubjectColumn::Code);
    QString sql =
        QStringLiteral(" FROM %1 a LEFT JOIN %2 s ON s.\"ID\" = (SELECT MIN(\"ID\") FROM %2 "
                       "WHERE %3 = a.%3) WHERE a.%4 = :scale")
            .arg(quoted(TableName::ScaleAdministrations), quoted(TableName::Subjects), code,
                 quoted(AdministrationColumn::Scale));
    if (!filter.group.isNull())
        sql += QStringLiteral(" AND s.%1 = :grp").arg(quoted(SubjectColumn::Group));
    // The local calendar day is the first ten characters of the stored ISO 8601 time.
    const QString day = QStringLiteral("substr(a.%1, 1, 10)").arg(quoted(AdministeredAt));
    if (filter.from.isValid())
        sql += QStringLiteral(" AND %1 >= :fromDay").arg(day);
    if (filter.to.isValid())
        sql += QStringLiteral(" AND %1 <= :toDay").arg(day);
    return sql;
}

void bindFilter(QSqlQuery& query, const QString& scale, const ExportCursor::Filter& filter)
{
    query.bindValue(QStringLiteral(":scale"), scale);
    if (!filter.group.isNull())
        query.bindValue(QStringLiteral(":grp"), filter.group);
    if (filter.from.isValid())
        query.bindValue(QStringLiteral(":fromDay"), filter.from.toString(Qt::ISODate));
    if (filter.to.isValid())
        query.bindValue(QStringLiteral(":toDay"), filter.to.toString(Qt::ISODate));
}

// The longest text of an expression in UTF-8 bytes. A NUL is written as U+FFFD, three bytes: a
// text that has one may need thrice its length (SQLite's text functions stop at a NUL, so the
// NULs are not counted). A server holds no NUL.
QString longestBytes(bool onServer, const QString& expression)
{
    return (onServer ? QStringLiteral("MAX(octet_length(CAST(%1 AS TEXT)))")
                     : QStringLiteral("MAX(length(CAST(%1 AS BLOB)) * (CASE WHEN "
                                      "instr(CAST(%1 AS BLOB), x'00') > 0 THEN 3 ELSE 1 END))"))
        .arg(expression);
}

QString answerText(const QString& stored)
{
    const QString answer = stored.trimmed();
    return answer == Questionnaire::Yes || answer == Questionnaire::No ? answer : QString();
}

} // namespace

// The connection of this read: a private read-only one to the subject file, or one of its own
// to the server.
struct ExportCursor::Store
{
    Store() : onServer(Database::isServer(Database::File::Subjects))
    {
        if (onServer) {
            server = std::make_unique<ServerStore::Connection>();
            db = server->db();
        } else {
            file = std::make_unique<ScopedConnection>(
                Database::absolutePath(Database::File::Subjects), Database::Access::ReadOnly);
            db = file->db();
        }
    }
    ~Store()
    {
        query.reset();
        db = QSqlDatabase();
    }

    const bool onServer;
    std::unique_ptr<ScopedConnection> file;
    std::unique_ptr<ServerStore::Connection> server;
    QSqlDatabase db;
    std::unique_ptr<QSqlQuery> query;
};

ExportCursor::ExportCursor(const Questionnaire& scale)
    : scale_(scale), scorer_(scale), places_(std::make_unique<ScaleAnswers::Places>(scale)),
      store_(std::make_unique<Store>())
{}

ExportCursor::~ExportCursor() = default;

QStringList ExportCursor::subjectColumns()
{
    using namespace SubjectColumn;
    return {Code, FirstName, LastName, Age, Sex, Marital, Education, Date, Time, Group};
}

QString ExportCursor::storeName()
{
    return Database::shownName(Database::File::Subjects);
}

Failure ExportCursor::readFailure(const QString& detail) const
{
    return Failure::of(store_->onServer ? Failure::Kind::Server : Failure::Kind::Unreadable,
                       ReadStep, detail);
}

// One read transaction: the count and the rows see the same state of the store.
bool ExportCursor::beginRead(QString* reason)
{
    QSqlQuery begin(store_->db);
    if (store_->onServer
            ? begin.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"))
            : store_->db.transaction())
        return true;
    *reason = store_->onServer ? begin.lastError().text() : store_->db.lastError().text();
    return false;
}

Failure ExportCursor::open(const Filter& filter)
{
    if (store_->server && store_->server->problem())
        return Failure::of(Failure::Kind::Server, ConnectStep).after(store_->server->problem());
    if (store_->file && !store_->file->isOpen())
        return readFailure(store_->db.lastError().text());
    if (QString reason; !beginRead(&reason) || !measure(filter, &reason))
        return readFailure(reason);
    store_->query = std::make_unique<QSqlQuery>(store_->db);
    QSqlQuery& query = *store_->query;
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT ") +
        (selectedExpressions() << answersObject(store_->onServer)).join(QStringLiteral(", ")) +
        fromWhere(filter) +
        QStringLiteral(" ORDER BY a.%1, a.%2").arg(quoted(SubjectColumn::Code), quoted(Number)));
    bindFilter(query, scale_.id, filter);
    if (!query.exec())
        return readFailure(query.lastError().text());
    return Failure::none();
}

// The row count and the longest stored text of each column, so that formats that fix their
// widths before the first row know them.
bool ExportCursor::measure(const Filter& filter, QString* reason)
{
    const int subject = static_cast<int>(subjectColumns().size());
    // The answers' widths are the scale's to know: only the subject's and the administration's.
    const QStringList expressions = selectedExpressions();
    QStringList parts{QStringLiteral("COUNT(*)")};
    for (const QString& expression : expressions)
        parts << longestBytes(store_->onServer, expression);
    QSqlQuery query(store_->db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) + fromWhere(filter));
    bindFilter(query, scale_.id, filter);
    if (!query.exec() || !query.next()) {
        *reason = query.lastError().text();
        return false;
    }
    rowCount_ = query.value(0).toInt();
    widths_.subject.clear();
    for (int i = 1; i <= subject; ++i)
        widths_.subject << query.value(i).toInt();
    widths_.number = query.value(subject + 1).toInt();
    widths_.administeredAt = query.value(subject + 2).toInt();
    return true;
}

bool ExportCursor::next(Record& record)
{
    QSqlQuery* query = store_->query.get();
    if (!query || !query->next())
        return false;
    const int subject = static_cast<int>(subjectColumns().size());
    record.subject.resize(subject);
    for (int i = 0; i < subject; ++i)
        record.subject[i] = query->value(i).toString();
    record.number = query->value(subject).toString();
    record.administeredAt = query->value(subject + 1).toString();
    const int items = scale_.itemCount();
    record.answers = QStringList(items);
    const QJsonObject given =
        QJsonDocument::fromJson(query->value(subject + 2).toString().toUtf8()).object();
    for (auto it = given.constBegin(); it != given.constEnd(); ++it)
        places_->put(record.answers, it.key(), answerText(it.value().toString()));
    record.answered = 0;
    for (const QString& answer : std::as_const(record.answers))
        record.answered += answer.isEmpty() ? 0 : 1;
    record.score = scorer_.score(record.answers);
    return true;
}

QStringList ExportCursor::enrolledGroups()
{
    Store store;
    QStringList found;
    if (!store.db.isOpen())
        return found;
    QSqlQuery query(store.db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2")
                        .arg(quoted(SubjectColumn::Group), quoted(TableName::Subjects))))
        return found;
    while (query.next())
        found << query.value(0).toString();
    return found;
}
