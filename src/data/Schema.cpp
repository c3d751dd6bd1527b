/*
 * Describes the tables of the settings file, the subject file and the server as TableSchema
 * values, and turns them into SQL for a given dialect. Each TableSchema gives a name, its columns
 * in order, whether it has an ID column, the declared column types (TEXT where none is declared)
 * and an optional table constraint. createStatements() builds CREATE TABLE statements from these,
 * and addColumnStatement() builds the statement that adds one column to an existing table.
 * indexStatements() and serverRowOrderIndexStatements() derive lookup indexes on the code and name
 * columns from the same table lists.
 */
#include "data/Schema.h"

#include "data/Columns.h"
#include "data/Dialect.h"
#include "data/SqlText.h"
#include "questionnaire/Questionnaires.h"

namespace Schema {

QString quoted(const QString& identifier)
{
    // Same quoting as SqlText, used by the server index statements below.
    return SqlText::quoted(identifier);
}

QList<TableSchema> settingsTables()
{
    using namespace SettingsColumn;
    // Settings has no ID column and declares no types, so each of its columns is created as TEXT.
    return {{TableName::Settings, {Theme, Name, Address, TextSize}, false},
            // The people who sign in, and the idle lock (data/Accounts).
            {QStringLiteral("Accounts"),
             {QStringLiteral("Name"), QStringLiteral("Role"), QStringLiteral("PasswordHash"),
              QStringLiteral("Created"), QStringLiteral("FailedAttempts"),
              QStringLiteral("NextAttempt"), QStringLiteral("Active")},
             true,
             {{QStringLiteral("Name"), QStringLiteral("TEXT NOT NULL UNIQUE")},
              {QStringLiteral("Role"), QStringLiteral("TEXT NOT NULL")},
              {QStringLiteral("PasswordHash"), QStringLiteral("TEXT NOT NULL")},
              {QStringLiteral("Created"), QStringLiteral("TEXT NOT NULL")},
              {QStringLiteral("FailedAttempts"), QStringLiteral("INTEGER NOT NULL DEFAULT 0")},
              {QStringLiteral("NextAttempt"), QStringLiteral("TEXT NOT NULL DEFAULT ''")},
              {QStringLiteral("Active"), QStringLiteral("INTEGER NOT NULL DEFAULT 1")}}},
            {QStringLiteral("SignIn"),
             {QStringLiteral("IdleLockMinutes")},
             false,
             {{QStringLiteral("IdleLockMinutes"), QStringLiteral("INTEGER NOT NULL")}}},
            // The notices this workstation gave once (data/TrailNotice).
            {QStringLiteral("Notices"),
             {QStringLiteral("Key")},
             false,
             {{QStringLiteral("Key"), QStringLiteral("TEXT NOT NULL UNIQUE")}}}};
}

static QStringList answerColumns()
{
    // Code and Group come first, then one column per item of the built-in scale, so the Answer
    // table's layout follows the built-in definition.
    return QStringList{SubjectColumn::Code, SubjectColumn::Group} +
           Questionnaires::standard().answerColumns();
}

// The installed scales, kept with the subjects so that every room of a server has the same ones.
static TableSchema scaleTable()
{
    namespace Column = ScaleColumn;
    const QString text = QStringLiteral("TEXT NOT NULL");
    // The UNIQUE constraint on scale and version allows at most one row per id and version, which
    // install() and definition() depend on.
    return {TableName::Scales,
            {Column::Scale, Column::Version, Column::Checksum, Column::Definition, Column::Enabled,
             Column::InstalledAt},
            true,
            {{Column::Scale, text},
             {Column::Version, text},
             {Column::Checksum, text},
             {Column::Definition, text},
             {Column::Enabled, QStringLiteral("INTEGER NOT NULL")},
             {Column::InstalledAt, text}},
            QStringLiteral("UNIQUE([Scale], [Version])")};
}

// The electronic signatures of the administrations' results (data/Signatures).
static TableSchema signatureTable()
{
    namespace Column = SignatureColumn;
    const QString text = QStringLiteral("TEXT NOT NULL");
    const QString emptyText = QStringLiteral("TEXT NOT NULL DEFAULT ''");
    return {TableName::Signatures,
            {Column::Administration, SubjectColumn::Code, Column::Scale, Column::Version,
             Column::Checksum, Column::Number, Column::Person, Column::SignedAt, Column::Meaning,
             Column::Content, Column::State, Column::Reason, Column::ChangedAt, Column::ChangedBy},
            true,
            {{Column::Administration, QStringLiteral("INTEGER NOT NULL")},
             {SubjectColumn::Code, text},
             {Column::Scale, text},
             {Column::Version, text},
             {Column::Checksum, text},
             {Column::Number, QStringLiteral("INTEGER NOT NULL")},
             {Column::Person, text},
             {Column::SignedAt, text},
             {Column::Meaning, text},
             {Column::Content, text},
             {Column::State, text},
             {Column::Reason, emptyText},
             {Column::ChangedAt, emptyText},
             {Column::ChangedBy, emptyText}}};
}

QList<TableSchema> subjectTables()
{
    using namespace SubjectColumn;
    // The table order here is the order of the CREATE TABLE statements. ScaleAdministration is
    // unique per scale, code and number, and ScaleAnswer is unique per administration and item,
    // which is why ScaleAnswers::update() deletes the old answers before inserting again.
    return {
        {TableName::Subjects,
         {Code, FirstName, LastName, Age, Sex, Marital, Education, Date, Time, Group},
         true},
        {TableName::Answers, answerColumns(), true},
        {TableName::Results,
         {Code, FirstName, LastName, Group, ResultColumn::Score, ResultColumn::Comment},
         true},
        {TableName::ScaleAdministrations,
         {Code, AdministrationColumn::Scale, AdministrationColumn::Version,
          AdministrationColumn::Checksum, AdministrationColumn::Number,
          AdministrationColumn::AdministeredAt},
         true,
         {{Code, QStringLiteral("TEXT NOT NULL")},
          {AdministrationColumn::Scale, QStringLiteral("TEXT NOT NULL")},
          {AdministrationColumn::Version, QStringLiteral("TEXT NOT NULL")},
          {AdministrationColumn::Checksum, QStringLiteral("TEXT NOT NULL")},
          {AdministrationColumn::Number, QStringLiteral("INTEGER NOT NULL")},
          {AdministrationColumn::AdministeredAt, QStringLiteral("TEXT NOT NULL")}},
         QStringLiteral("UNIQUE([Scale], [Code], [Number])")},
        {TableName::ScaleAnswers,
         {ScaleAnswerColumn::Administration, ScaleAnswerColumn::Item, ScaleAnswerColumn::Value},
         true,
         {{ScaleAnswerColumn::Administration, QStringLiteral("INTEGER NOT NULL")},
          {ScaleAnswerColumn::Item, QStringLiteral("TEXT NOT NULL")},
          {ScaleAnswerColumn::Value, QStringLiteral("TEXT NOT NULL")}},
         QStringLiteral("UNIQUE([Administration], [Item])")},
        // The secret of de-identified exports (data/Pseudonyms), carried with the subjects (before
        // the trail, which stays the last table holding rows).
        {QStringLiteral("ExportSecret"),
         {QStringLiteral("Secret")},
         true,
         {{QStringLiteral("Secret"), QStringLiteral("TEXT NOT NULL")}}},
        {TableName::AuditTrail,
         {AuditColumn::At, AuditColumn::User, AuditColumn::Host, AuditColumn::Action, Code,
          AuditColumn::Field, AuditColumn::OldValue, AuditColumn::NewValue, AuditColumn::Origin,
          AuditColumn::Hash},
         true,
         {},
         {},
         {AuditColumn::Origin, AuditColumn::Hash}},
        scaleTable(),
        signatureTable(),
    };
}

TableSchema clinicTable()
{
    // Only the server has the clinic table.
    return {TableName::Clinic, {SettingsColumn::Name, SettingsColumn::Address}, true};
}

QList<TableSchema> serverTables()
{
    // The server has every subject table plus the clinic table, in that order.
    return subjectTables() << clinicTable();
}

QStringList createStatements(const QList<TableSchema>& tables, Dialect dialect)
{
    const SqlDialect& store = SqlDialect::of(dialect);
    QStringList statements;
    for (const TableSchema& table : tables) {
        QStringList parts;
        // The ID column, when there is one, is always declared first.
        if (table.hasId)
            parts << store.idDeclaration();
        for (const QString& column : table.columns)
            parts << store.schemaName(column) + QLatin1Char(' ') +
                         store.columnType(table.declared.value(column, QStringLiteral("TEXT")));
        if (!table.constraint.isEmpty())
            parts << store.constraint(table.constraint);
        statements << QStringLiteral("CREATE TABLE ") + store.schemaName(table.name) +
                          QStringLiteral(" (") + parts.join(QStringLiteral(", ")) +
                          QLatin1Char(')');
    }
    return statements;
}

QString addColumnStatement(const TableSchema& table, const QString& column)
{
    // This statement is always built with the files dialect, and the declared type is used as
    // written, without columnType().
    const SqlDialect& files = SqlDialect::files();
    return QStringLiteral("ALTER TABLE ") + files.schemaName(table.name) +
           QStringLiteral(" ADD COLUMN ") + files.schemaName(column) + QLatin1Char(' ') +
           table.declared.value(column, QStringLiteral("TEXT"));
}

namespace {

struct LookupIndex
{
    QString table;
    QString column;
    // True only for the subject table's code column on a dialect with uniqueCodes().
    bool unique = false;

    // As the first layout named it.
    QString name() const { return table + QLatin1Char('_') + column; }
};

// Lookups by code and the code finder's selectors stay fast on large registries.
QList<LookupIndex> lookupIndexes(const QList<TableSchema>& tables, Dialect dialect)
{
    using namespace SubjectColumn;
    // Only these four columns are indexed, in every table that has them.
    static const QStringList indexed{Code, FirstName, LastName, Group};
    QList<LookupIndex> indexes;
    for (const TableSchema& table : tables) {
        // Tables without an ID column are skipped too; among the subject tables, the constraint
        // rule leaves out Scale, ScaleAdministration and ScaleAnswer.
        if (!table.hasId || !table.constraint.isEmpty())
            continue; // a table with a unique key is looked up through that key's index
        for (const QString& column : table.columns) {
            if (!indexed.contains(column))
                continue;
            // Two workstations enrolling one code at once: the server keeps only the first.
            const bool unique = SqlDialect::of(dialect).uniqueCodes() &&
                                table.name == TableName::Subjects && column == Code;
            // Each index is named table_column, for example Results_Group.
            indexes.append({table.name, column, unique});
        }
    }
    return indexes;
}

} // namespace

QStringList indexStatements(const QList<TableSchema>& tables, Dialect dialect)
{
    const SqlDialect& store = SqlDialect::of(dialect);
    QStringList statements;
    for (const LookupIndex& index : lookupIndexes(tables, dialect)) {
        // IF NOT EXISTS lets these statements run again on a store that already has the indexes.
        statements << QStringLiteral("CREATE ") +
                          (index.unique ? QStringLiteral("UNIQUE ") : QString()) +
                          QStringLiteral("INDEX IF NOT EXISTS ") + store.schemaName(index.name()) +
                          QStringLiteral(" ON ") + store.schemaName(index.table) +
                          QStringLiteral(" (") + store.schemaName(index.column) + QLatin1Char(')');
    }
    return statements;
}

QStringList serverRowOrderIndexStatements(const QList<TableSchema>& tables)
{
    QStringList statements;
    // The list is always computed for PostgreSQL, and the unique code index is left untouched.
    for (const LookupIndex& index : lookupIndexes(tables, Dialect::PostgreSQL)) {
        if (index.unique)
            continue;
        // Each plain index is replaced by one on (column, ID) whose name ends in _ID, so
        // Subjects_LastName is dropped and Subjects_LastName_ID is created, and rows sharing a
        // value are ordered by ID within the index.
        statements << QStringLiteral("DROP INDEX IF EXISTS ") + quoted(index.name())
                   << QStringLiteral("CREATE INDEX IF NOT EXISTS ") +
                          quoted(index.name() + QStringLiteral("_ID")) + QStringLiteral(" ON ") +
                          quoted(index.table) + QStringLiteral(" (") +
                          SqlText::quotedList({index.column, SubjectColumn::Id}) + QLatin1Char(')');
    }
    return statements;
}

} // namespace Schema
