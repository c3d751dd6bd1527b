#include "data/ExportCursor.h"

#include "data/Columns.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/ServerStore.h"
#include "questionnaire/Questionnaires.h"

#include <QHash>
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

// The columns of the administration read beside the subject's details or code.
QStringList administrationExpressions()
{
    using namespace AdministrationColumn;
    QStringList expressions;
    for (const QString& column : {Scale, Version, Checksum, Number, AdministeredAt})
        expressions << QStringLiteral("a.") + quoted(column);
    return expressions;
}

// An administration with its subject's details: the first IDE row of its code (an
// administration whose subject is missing keeps empty details); with rows of answers, each
// answer given in it. Narrowed to the scale (every scale when null) and by the filter.
QString fromWhere(ExportCursor::Rows rows, const Questionnaire* scale,
                  const ExportCursor::Filter& filter)
{
    const QString code = quoted(SubjectColumn::Code);
    const bool answers = rows == ExportCursor::Rows::Answers;
    QString sql = QStringLiteral(" FROM %1 a").arg(quoted(TableName::ScaleAdministrations));
    if (answers)
        sql += QStringLiteral(" JOIN %1 v ON v.%2 = a.%3")
                   .arg(quoted(TableName::ScaleAnswers), quoted(ScaleAnswerColumn::Administration),
                        quoted(SubjectColumn::Id));
    // Rows of answers need the subject only to know its group.
    if (!answers || !filter.group.isNull())
        sql += QStringLiteral(" LEFT JOIN %1 s ON s.\"ID\" = (SELECT MIN(\"ID\") FROM %1 WHERE "
                              "%2 = a.%2)")
                   .arg(quoted(TableName::Subjects), code);
    QStringList conditions{QStringLiteral("1 = 1")};
    if (scale)
        conditions << QStringLiteral("a.%1 = :scale").arg(quoted(AdministrationColumn::Scale));
    // An empty text an earlier program stored for an item is no answer.
    if (answers)
        conditions << QStringLiteral("trim(v.%1) <> ''").arg(quoted(ScaleAnswerColumn::Value));
    if (!filter.group.isNull())
        conditions << QStringLiteral("s.%1 = :grp").arg(quoted(SubjectColumn::Group));
    // The local calendar day is the first ten characters of the stored ISO 8601 time.
    const QString day = QStringLiteral("substr(a.%1, 1, 10)").arg(quoted(AdministeredAt));
    if (filter.from.isValid())
        conditions << QStringLiteral("%1 >= :fromDay").arg(day);
    if (filter.to.isValid())
        conditions << QStringLiteral("%1 <= :toDay").arg(day);
    return sql + QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
}

QString orderBy(ExportCursor::Rows rows)
{
    using namespace AdministrationColumn;
    if (rows == ExportCursor::Rows::Administrations)
        return QStringLiteral(" ORDER BY a.%1, a.%2")
            .arg(quoted(SubjectColumn::Code), quoted(Number));
    return QStringLiteral(" ORDER BY a.%1, a.%2, a.%3, v.%4")
        .arg(quoted(SubjectColumn::Code), quoted(Scale), quoted(Number), quoted(SubjectColumn::Id));
}

void bindFilter(QSqlQuery& query, const Questionnaire* scale, const ExportCursor::Filter& filter)
{
    if (scale)
        query.bindValue(QStringLiteral(":scale"), scale->id);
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

// 1 when the text of the expression is a whole number as the program writes it (no leading 0,
// a minus only before another digit, at most 18 digits), else 0: the least of it over the rows
// says whether all are.
QString allWhole(bool onServer, const QString& expression)
{
    return (onServer
                ? QStringLiteral("MIN(CASE WHEN %1 ~ '^(0|-?[1-9][0-9]{0,17})$' THEN 1 ELSE 0 END)")
                : QStringLiteral(
                      "MIN(CASE WHEN (%1 = '0' OR %1 GLOB '[1-9]*' OR %1 GLOB '-[1-9]*') "
                      "AND NOT substr(%1, 2) GLOB '*[^0-9]*' AND length(%1) <= 19 "
                      "THEN 1 ELSE 0 END)"))
        .arg(expression);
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

// How the answers of one definition are read: the place of each item's linkId, the codes of the
// options each item offers, its scorer, and where each of its items goes among the items of the
// scale exported (when that is another definition, such as another version).
class ExportCursor::Reading
{
  public:
    Reading(const Questionnaire& definition, const Questionnaire* exported)
        : definition_(definition), scorer_(definition),
          same_(!exported || &definition == exported || definition == *exported)
    {
        for (int item = 1; item <= definition.itemCount(); ++item) {
            index_.insert(definition.linkId(item), item - 1);
            QStringList codes;
            for (const QuestionnaireOption& option : definition.optionsOf(item))
                codes << option.code;
            codes_ << codes;
            if (!same_)
                toExported_ << exported->itemNumber(definition.linkId(item)) - 1;
        }
    }

    const Questionnaire& definition() const { return definition_; }
    // The place of an item (-1 for a linkId the definition does not have).
    int indexOf(const QString& linkId) const { return index_.value(linkId, -1); }
    // The code of the option the stored text names for the item at index (blanks around it
    // aside); empty when it names none.
    QString codeOf(int index, const QString& stored) const
    {
        const QStringList& codes = codes_.at(index);
        for (const QString& code : codes) {
            if (code == stored)
                return code;
        }
        const QString trimmed = stored.trimmed();
        for (const QString& code : codes) {
            if (code == trimmed)
                return code;
        }
        return {};
    }
    int score(const QStringList& answers) { return scorer_.score(answers); }
    // Puts the answers, in this definition's items, into the exported scale's items.
    void place(const QStringList& answers, QStringList& exported) const
    {
        if (same_) {
            exported = answers;
            return;
        }
        for (qsizetype i = 0; i < answers.size() && i < toExported_.size(); ++i) {
            if (toExported_.at(i) >= 0 && toExported_.at(i) < exported.size())
                exported[toExported_.at(i)] = answers.at(i);
        }
    }

  private:
    const Questionnaire& definition_;
    QuestionnaireScorer scorer_;
    const bool same_;
    QHash<QString, int> index_;
    QList<QStringList> codes_;
    QList<int> toExported_;
};

ExportCursor::ExportCursor(const Questionnaire& scale) : ExportCursor(&scale, Rows::Administrations)
{}

ExportCursor::ExportCursor(const Questionnaire* scale, Rows rows)
    : scale_(scale), rows_(scale ? rows : Rows::Answers), store_(std::make_unique<Store>())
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

// The expressions read (and measured): the subject's details, or only its code for rows of
// answers; the administration's columns; and the answer of rows of answers.
QStringList ExportCursor::selected() const
{
    QStringList expressions;
    if (rows_ == Rows::Administrations) {
        // The code is the administration's own: it stays when the subject's row is missing.
        for (const QString& column : subjectColumns())
            expressions << (column == SubjectColumn::Code ? QStringLiteral("a.")
                                                          : QStringLiteral("s.")) +
                               quoted(column);
    } else {
        expressions << QStringLiteral("a.") + quoted(SubjectColumn::Code);
    }
    expressions << administrationExpressions();
    if (rows_ == Rows::Answers)
        expressions << QStringLiteral("v.") + quoted(ScaleAnswerColumn::Item)
                    << QStringLiteral("v.") + quoted(ScaleAnswerColumn::Value);
    return expressions;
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
    QStringList expressions = selected();
    if (rows_ == Rows::Administrations)
        expressions << answersObject(store_->onServer);
    query.prepare(QStringLiteral("SELECT ") + expressions.join(QStringLiteral(", ")) +
                  fromWhere(rows_, scale_, filter) + orderBy(rows_));
    bindFilter(query, scale_, filter);
    if (!query.exec())
        return readFailure(query.lastError().text());
    return Failure::none();
}

// The row count and the longest stored text of each column, so that formats that fix their
// widths before the first row know them.
bool ExportCursor::measure(const Filter& filter, QString* reason)
{
    // The answers' widths of rows of administrations are the scale's to know.
    const QStringList expressions = selected();
    QStringList parts{QStringLiteral("COUNT(*)")};
    for (const QString& expression : expressions)
        parts << longestBytes(store_->onServer, expression);
    if (rows_ == Rows::Answers)
        parts << allWhole(store_->onServer, expressions.constLast());
    QSqlQuery query(store_->db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) +
                  fromWhere(rows_, scale_, filter));
    bindFilter(query, scale_, filter);
    if (!query.exec() || !query.next()) {
        *reason = query.lastError().text();
        return false;
    }
    rowCount_ = query.value(0).toInt();
    const int subject =
        rows_ == Rows::Administrations ? static_cast<int>(subjectColumns().size()) : 1;
    widths_ = {};
    int at = 1;
    for (int i = 0; i < subject; ++i)
        widths_.subject << query.value(at++).toInt();
    for (int* width : {&widths_.scale, &widths_.version, &widths_.checksum, &widths_.number,
                       &widths_.administeredAt})
        *width = query.value(at++).toInt();
    if (rows_ == Rows::Answers) {
        widths_.item = query.value(at++).toInt();
        widths_.value = query.value(at++).toInt();
        widths_.valuesWhole = query.isNull(at) || query.value(at).toInt() == 1;
    }
    return true;
}

// The reading of the definition an administration was given under: that version's, else the
// scale's current one (the scale exported, or the registry's); null for a scale it does not
// know.
ExportCursor::Reading* ExportCursor::readingOf(const QString& scale, const QString& version)
{
    if (lastKey_.first == scale && lastKey_.second == version && !lastKey_.first.isNull())
        return last_;
    lastKey_ = {scale, version};
    auto& reading = readings_[lastKey_];
    if (!reading) {
        const Questionnaire* definition = Questionnaires::byVersion(scale, version);
        if (!definition && scale_ && scale_->id == scale)
            definition = scale_;
        if (!definition)
            definition = Questionnaires::byId(scale);
        if (definition)
            reading = std::make_unique<Reading>(*definition,
                                                rows_ == Rows::Administrations ? scale_ : nullptr);
    }
    last_ = reading.get();
    return last_;
}

void ExportCursor::readAdministration(Record& record, const QString& answers)
{
    Reading* reading = readingOf(record.scale, record.version);
    record.definition = &reading->definition();
    given_ = QStringList(reading->definition().itemCount());
    const QJsonObject given = QJsonDocument::fromJson(answers.toUtf8()).object();
    for (auto it = given.constBegin(); it != given.constEnd(); ++it) {
        if (const int index = reading->indexOf(it.key()); index >= 0)
            given_[index] = reading->codeOf(index, it.value().toString());
    }
    record.answered = 0;
    for (const QString& answer : std::as_const(given_))
        record.answered += answer.isEmpty() ? 0 : 1;
    record.score = reading->score(given_);
    record.answers = QStringList(scale_->itemCount());
    reading->place(given_, record.answers);
}

void ExportCursor::readAnswer(Record& record)
{
    const Reading* reading = readingOf(record.scale, record.version);
    record.definition = reading ? &reading->definition() : nullptr;
    const int index = reading ? reading->indexOf(record.item) : -1;
    if (index < 0)
        return;
    if (const QString code = reading->codeOf(index, record.value); !code.isEmpty())
        record.value = code;
}

bool ExportCursor::next(Record& record)
{
    QSqlQuery* query = store_->query.get();
    if (!query || !query->next())
        return false;
    const int subject =
        rows_ == Rows::Administrations ? static_cast<int>(subjectColumns().size()) : 1;
    record.subject.resize(subject);
    int at = 0;
    for (int i = 0; i < subject; ++i)
        record.subject[i] = query->value(at++).toString();
    for (QString* text :
         {&record.scale, &record.version, &record.checksum, &record.number, &record.administeredAt})
        *text = query->value(at++).toString();
    if (rows_ == Rows::Administrations) {
        readAdministration(record, query->value(at).toString());
    } else {
        record.item = query->value(at++).toString();
        record.value = query->value(at).toString();
        readAnswer(record);
    }
    return true;
}

namespace {

// The distinct texts of a column of a table, on a connection of the export's own (none when the
// store cannot be read).
template <typename Store> QStringList distinct(const QString& column, const QString& table)
{
    Store store;
    QStringList found;
    if (!store.db.isOpen())
        return found;
    QSqlQuery query(store.db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT DISTINCT %1 FROM %2 ORDER BY %1")
                        .arg(quoted(column), quoted(table))))
        return found;
    while (query.next())
        found << query.value(0).toString();
    return found;
}

} // namespace

QStringList ExportCursor::enrolledGroups()
{
    return distinct<Store>(SubjectColumn::Group, TableName::Subjects);
}

QStringList ExportCursor::administeredScales()
{
    return distinct<Store>(AdministrationColumn::Scale, TableName::ScaleAdministrations);
}
