/*
 * Keeps one table of one store as a current row held in memory. Reads go through runSelect and
 * prepareSelect, which add the filter's condition and bind its value. loadFirstRow copies the
 * first visible row into values_ and a baseline stored_, and bound controls are pushed from
 * values_ after reads and pulled into it before commits. commitRow compares values_ with stored_,
 * then inserts the row or updates only the changed columns. Failures land in lastError_, and
 * commitState undoes a commit's effect in memory when its transaction is rolled back.
 */
#include "data/RecordSet.h"

#include "data/Columns.h"
#include "data/Dialect.h"
#include "data/SqlText.h"
#include "data/Transaction.h"
#include "text/NumericText.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>

// columns_ is fixed here, and every name given later is checked against it, so a column the table
// gains afterwards stays unknown to this record set.
RecordSet::RecordSet(Database::File file, const QString& table, QObject* parent)
    : QObject(parent), file_(file), table_(table), columns_(Database::columns(file, table))
{}

QString RecordSet::storedTable() const
{
    return SqlText::quoted(Database::storedTable(file_, table_));
}

// Returns the table's own spelling of a name matched without regard to case: "code" gives "Code"
// when the table holds "Code". It returns an empty string when no column matches.
QString RecordSet::canonicalColumn(const QString& column) const
{
    for (const QString& known : columns_) {
        if (known.compare(column, Qt::CaseInsensitive) == 0)
            return known;
    }
    return {};
}

QString RecordSet::knownColumn(const QString& column) const
{
    const QString canonical = canonicalColumn(column);
    if (canonical.isEmpty())
        qCritical("Column \"%s\" is not in table \"%s\"", qUtf8Printable(column),
                  qUtf8Printable(table_));
    return canonical;
}

bool RecordSet::refresh()
{
    filterColumn_.clear();
    filterValue_.clear();
    return loadFirstRow();
}

bool RecordSet::setFilter(const QString& column, const QString& value)
{
    const QString canonical = canonicalColumn(column);
    if (canonical.isEmpty())
        return fail(Failure::of(Failure::Kind::Refused, QStringLiteral("column-missing"))
                        .naming({column, table_}));
    filterColumn_ = canonical;
    filterValue_ = value;
    return loadFirstRow();
}

bool RecordSet::setCodeFilter(const QString& typedCode)
{
    QString stored;
    if (!storedSpelling(typedCode, &stored))
        return false;
    return setFilter(SubjectColumn::Code, stored);
}

bool RecordSet::storedSpelling(const QString& typedCode, QString* stored)
{
    *stored = typedCode;
    const QStringList spellings = digitScriptSpellings(typedCode);
    // A server holds no text with NUL: such a code is stored nowhere, in no spelling.
    if (spellings.size() == 1 ||
        (!SqlDialect::of(file_).storesNul() && typedCode.contains(QChar(0))))
        return true;
    const QString code = SqlText::quoted(knownColumn(SubjectColumn::Code));
    QSqlDatabase db = Database::connection(file_);
    if (!db.isOpen())
        return fail(Database::lastError(file_));
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // Ordering by code <> ? puts the exact typed spelling first, as the comparison is false for it
    // and false sorts before true. Ties fall to the row key, so the earliest row wins, and the
    // limit keeps only that one.
    query.prepare(SqlText::Select{
        {code},
        storedTable(),
        {code + QStringLiteral(" IN (") + SqlText::marks(spellings.size()) + QLatin1Char(')')},
        code + QStringLiteral(" <> ?, ") + Database::rowKey(file_),
        1}
                      .text());
    for (const QString& spelling : spellings)
        query.addBindValue(spelling);
    // Values are bound in placeholder order: the spellings of the IN list, then the typed code of
    // the ordering.
    query.addBindValue(typedCode);
    if (!query.exec()) {
        return failQuery(Failure::Kind::Unreadable, ReadStep, query.lastError());
    }
    if (query.next())
        *stored = query.value(0).toString();
    return true;
}

// A server stores no text holding the NUL character: such a filter value matches no row there
// (and is never sent, as the server would refuse the statement).
bool RecordSet::filterMatchesNothing() const
{
    return !SqlDialect::of(file_).storesNul() && filterValue_.contains(QChar(0));
}

QStringList RecordSet::filterConditions() const
{
    if (filterColumn_.isEmpty())
        return {};
    // An always-false condition keeps the statement valid without sending the value.
    // bindFilterValue() then binds nothing, so placeholders and values stay in step.
    if (filterMatchesNothing())
        return {QStringLiteral("1 = 0")};
    return {SqlText::quoted(filterColumn_) + QStringLiteral(" = ?")};
}

void RecordSet::bindFilterValue(QSqlQuery& query) const
{
    if (!filterColumn_.isEmpty() && !filterMatchesNothing())
        query.addBindValue(filterValue_);
}

bool RecordSet::loadFirstRow()
{
    // Everything is cleared before the read, so a failed read leaves no current row and no cached
    // count.
    hasRow_ = false;
    rowId_ = -1;
    values_.clear();
    stored_.clear();
    count_ = -1;
    QSqlQuery query = select(columns_, true);
    bool ok = query.isActive();
    rowsSeen_ = false;
    if (ok && query.next()) {
        hasRow_ = true;
        rowsSeen_ = true;
        // The row key is the first column of the select, so each named column sits one place
        // further on.
        rowId_ = query.value(0).toLongLong();
        for (int i = 0; i < columns_.size(); ++i)
            values_.insert(columns_[i], query.value(i + 1).toString());
        stored_ = values_;
    }
    // Controls are refreshed and the signal sent even after a failed read, so screens show the
    // empty row.
    pushToControls();
    emit currentRowChanged();
    return ok;
}

QSqlQuery RecordSet::select(const QStringList& columns, bool firstRowOnly) const
{
    return runSelect(columns, {QVariant(), firstRowOnly ? 1 : 0});
}

QSqlQuery RecordSet::selectPage(const QStringList& columns, const QVariant& after, int limit) const
{
    return runSelect(columns, {after, limit});
}

QSqlQuery RecordSet::runSelect(const QStringList& columns, const Stretch& stretch) const
{
    QSqlDatabase db = Database::connection(file_);
    QSqlQuery query(db);
    if (!db.isOpen()) {
        const_cast<RecordSet*>(this)->fail(Database::lastError(file_));
        return query;
    }
    query = prepareSelect(columns, stretch);
    if (!query.exec()) {
        const_cast<RecordSet*>(this)->failQuery(Failure::Kind::Unreadable, ReadStep,
                                                query.lastError());
    }
    return query;
}

QSqlQuery RecordSet::prepareSelect(const QStringList& columns, const Stretch& stretch) const
{
    const QString key = Database::rowKey(file_);
    QStringList conditions = filterConditions();
    // Pages follow the row key: each page starts at the first key greater than the last key of the
    // previous page, with rows ordered by that key.
    if (stretch.after.isValid())
        conditions << key + QStringLiteral(" > ?");
    // Read forward only: a server then sends rows as they are read, and plans for the limit
    // (through the row key's index) instead of ordering the whole table.
    QSqlQuery query(Database::connection(file_));
    query.setForwardOnly(true);
    query.prepare(SqlText::Select{QStringList{key} << SqlText::quotedList(columns), storedTable(),
                                  conditions, key, std::max(stretch.limit, 0)}
                      .text());
    bindFilterValue(query);
    if (stretch.after.isValid())
        query.addBindValue(stretch.after);
    return query;
}

int RecordSet::recordCount() const
{
    if (count_ >= 0)
        return count_;
    QSqlDatabase db = Database::connection(file_);
    QSqlQuery query(db);
    query.prepare(
        SqlText::Select{{QStringLiteral("COUNT(*)")}, storedTable(), filterConditions()}.text());
    bindFilterValue(query);
    // A closed store or a failed count gives 0. That 0 is cached like a real count until a read or
    // a commit sets count_ back to -1.
    count_ = (db.isOpen() && query.exec() && query.next()) ? query.value(0).toInt() : 0;
    return count_;
}

void RecordSet::addNew()
{
    // A row id of -1 marks the row as new; the previous row's unsaved edits are dropped without a
    // write.
    hasRow_ = true;
    rowId_ = -1;
    values_.clear();
    stored_.clear();
    pushToControls();
    emit currentRowChanged();
}

QString RecordSet::field(const QString& column) const
{
    return values_.value(knownColumn(column));
}

QStringList RecordSet::fields(const QStringList& columns) const
{
    QStringList values;
    for (const QString& column : columns)
        values << field(column);
    return values;
}

bool RecordSet::setField(const QString& column, const QString& value)
{
    const QString canonical = knownColumn(column);
    if (canonical.isEmpty() || !hasRow_)
        return false;
    values_.insert(canonical, value);
    const QList<Binding> snapshot = bindings_; // a control's change handler may rebind
    for (const Binding& binding : snapshot) {
        if (binding.column == canonical)
            pushToControl(binding);
    }
    return true;
}

QStringList RecordSet::changedColumns() const
{
    QStringList changed;
    for (const QString& column : columns_) {
        // ID is left out, as the store gives it. A column missing from either hash reads as empty,
        // so an absent value and an empty one count as unchanged.
        if (column != QLatin1String("ID") && values_.value(column) != stored_.value(column))
            changed << column;
    }
    return changed;
}

bool RecordSet::commitRow(const QStringList& alwaysWritten)
{
    refusedDuplicate_ = false;
    if (!hasRow_)
        return true;
    pullFromControls();
    QStringList changed = changedColumns();
    for (const QString& column : alwaysWritten) {
        const QString canonical = canonicalColumn(column);
        if (!canonical.isEmpty() && !changed.contains(canonical))
            changed << canonical;
    }
    // A stored row with nothing changed writes nothing, while a new row is inserted even with
    // every field empty.
    if (rowId_ >= 0 && changed.isEmpty())
        return true;
    Transaction::noteCommit(this);
    const bool ok = rowId_ < 0 ? insertRow() : updateRow(changed);
    if (ok) {
        // Only a successful write makes values_ the new baseline, forgets the cached count and
        // marks rows as seen.
        stored_ = values_;
        count_ = -1;
        rowsSeen_ = true;
    }
    return ok;
}

static QVariant storedValue(const QString& text)
{
    // Empty text is written as NULL. Reading NULL back gives empty text again, so the row compares
    // as unchanged after a reload.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

bool RecordSet::storable(const QStringList& columns)
{
    if (SqlDialect::of(file_).storesNul())
        return true;
    for (const QString& column : columns) {
        if (values_.value(column).contains(QChar(0)))
            return fail(Failure::of(Failure::Kind::Refused, QStringLiteral("store-nul"))
                            .naming({Database::shownName(file_)}));
    }
    return true;
}

bool RecordSet::insertRow()
{
    QSqlDatabase db = Database::connection(file_);
    if (!db.isOpen())
        return fail(Database::lastError(file_));
    if (!storable(columns_))
        return false;
    QStringList names;
    for (const QString& column : columns_) {
        if (column != QLatin1String("ID"))
            names << column;
    }
    QSqlQuery query(db);
    // A server names the new row's number in its answer; SQLite tells it to the connection.
    const SqlDialect& dialect = SqlDialect::of(file_);
    query.prepare(
        SqlText::insert(Database::storedTable(file_, table_), names, dialect.returningKey()));
    for (const QString& column : std::as_const(names))
        query.addBindValue(storedValue(values_.value(column)));
    if (!query.exec()) {
        return failQuery(Failure::Kind::Unwritten, WriteStep, query.lastError());
    }
    // The new row's key, read from the statement's answer or from the connection, becomes the row
    // id, so the row is no longer new.
    rowId_ = dialect.insertedKey(query);
    if (columns_.contains(QLatin1String("ID")))
        values_.insert(QStringLiteral("ID"), QString::number(rowId_));
    const QList<Binding> snapshot = bindings_;
    for (const Binding& binding : snapshot) {
        if (binding.column == QLatin1String("ID"))
            pushToControl(binding);
    }
    return true;
}

bool RecordSet::updateRow(const QStringList& changed)
{
    QSqlDatabase db = Database::connection(file_);
    if (!db.isOpen())
        return fail(Database::lastError(file_));
    if (!storable(changed))
        return false;
    QSqlQuery query(db);
    query.prepare(SqlText::update(Database::storedTable(file_, table_), changed,
                                  Database::rowKey(file_) + QStringLiteral(" = ?")));
    for (const QString& column : changed)
        query.addBindValue(storedValue(values_.value(column)));
    // The row id is bound last, after the values of the SET list, for the condition on the row
    // key.
    query.addBindValue(rowId_);
    if (!query.exec()) {
        return failQuery(Failure::Kind::Unwritten, WriteStep, query.lastError());
    }
    return true;
}

std::function<void()> RecordSet::commitState()
{
    // The state is captured by value when commitState() is called, before the commit. Running the
    // step later restores the row id and the baseline, so a rolled-back insert is new again and
    // rolled-back edits show as changes again. The step holds this, so it must not run after the
    // record set is destroyed.
    return [this, rowId = rowId_, stored = stored_, rowsSeen = rowsSeen_,
            id = values_.value(QStringLiteral("ID"))] {
        rowId_ = rowId;
        stored_ = stored;
        rowsSeen_ = rowsSeen;
        count_ = -1;
        if (!columns_.contains(QLatin1String("ID")))
            return;
        values_.insert(QStringLiteral("ID"), id);
        const QList<Binding> snapshot = bindings_;
        for (const Binding& binding : snapshot) {
            if (binding.column == QLatin1String("ID"))
                pushToControl(binding);
        }
    };
}

bool RecordSet::bind(QObject* control, const QString& column)
{
    const QString canonical = knownColumn(column);
    if (!control || canonical.isEmpty())
        return false;
    unbind(control);
    bindings_.append({control, canonical});
    pushToControl(bindings_.last());
    return true;
}

void RecordSet::unbind(QObject* control)
{
    for (qsizetype i = 0; i < bindings_.size(); ++i) {
        if (bindings_[i].control == control) {
            // The control's text is pulled before its binding is removed, so edits typed into it
            // are kept in the row.
            pullFromControl(bindings_[i]);
            bindings_.removeAt(i);
            return;
        }
    }
}

QString RecordSet::boundColumn(const QObject* control) const
{
    for (const Binding& binding : bindings_) {
        if (binding.control == control)
            return binding.column;
    }
    return {};
}

void RecordSet::pushToControls()
{
    const QList<Binding> snapshot = bindings_; // a control's change handler may rebind
    for (const Binding& binding : snapshot)
        pushToControl(binding);
}

void RecordSet::pushToControl(const Binding& binding)
{
    // The QPointer turns null when the control is destroyed; such a binding is skipped but stays
    // in the list.
    if (!binding.control)
        return;
    const QString value = values_.value(binding.column);
    // The property is set only when the text differs, so an equal value sets nothing on the
    // control.
    if (binding.control->property("text").toString() != value)
        binding.control->setProperty("text", value);
}

void RecordSet::pullFromControls()
{
    for (const Binding& binding : std::as_const(bindings_))
        pullFromControl(binding);
}

void RecordSet::pullFromControl(const Binding& binding)
{
    // ID is never taken from a control, and nothing is pulled when there is no current row.
    if (!hasRow_ || !binding.control || binding.column == QLatin1String("ID"))
        return;
    values_.insert(binding.column, binding.control->property("text").toString());
}

bool RecordSet::failQuery(Failure::Kind kind, const QString& step, const QSqlError& error)
{
    Database::noteFailure(file_, error);
    // Set on every failed query, so it also goes back to false after a failure of another kind.
    refusedDuplicate_ = Database::isDuplicateKey(error);
    return fail(Database::failureOf(file_, kind, step, error.text()));
}

bool RecordSet::fail(const Failure& failure)
{
    lastError_ = failure;
    return false;
}
