#pragma once

#include "data/Database.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlQuery>
#include <QStringList>

#include <functional>

// A screen's view of one table: a current row (or none), an optional filter on one column by
// exact text, at most one pending new or edited row, and controls bound to columns.
//
// The record set keeps a snapshot of its current row: commits made through other record sets
// become visible after refresh(). Filter values are data, never SQL text. Rows come in table
// order; only the current row and a row count are read, so large tables cost nothing extra.
class RecordSet : public QObject
{
    Q_OBJECT

  public:
    // The steps of a failed read and a failed write of a row.
    static inline const QString ReadStep = QStringLiteral("store-read");
    static inline const QString WriteStep = QStringLiteral("store-write");

    RecordSet(Database::File file, const QString& table, QObject* parent = nullptr);

    Database::File file() const { return file_; }
    QString table() const { return table_; }
    QStringList columns() const { return columns_; }

    // Reads the table again: drops the filter and a pending row, first row current.
    bool refresh();
    // Only rows whose column equals value (compared as text) stay visible; the first of them
    // becomes current. The column name is matched without regard to case.
    bool setFilter(const QString& column, const QString& value);
    // The rows of the subject whose code the operator typed: codes that differ only in the
    // script of their digits (ASCII, Persian, Arabic-Indic) are one code. The look-up tries the
    // code as typed and its spellings with digits of one script, through the code's index; a
    // stored code that mixes scripts is found by itself or those spellings. Where the store holds
    // more than one of them (both enrolled by an earlier version), the code spelled exactly as
    // typed wins, else the one enrolled first. The filter is then on that stored code exactly,
    // and filterValue() holds it.
    bool setCodeFilter(const QString& typedCode);
    bool hasFilter() const { return !filterColumn_.isEmpty(); }
    QString filterColumn() const { return filterColumn_; }
    QString filterValue() const { return filterValue_; }

    int recordCount() const;
    // recordCount() != 0, without counting: whether the last read found a row (or this record
    // set has stored one since).
    bool hasRows() const { return rowsSeen_; }
    bool bof() const { return !hasRow_; }
    bool isNewRow() const { return hasRow_ && rowId_ < 0; }

    void addNew();
    QString field(const QString& column) const;
    // The current row's values of the given columns, in their order.
    QStringList fields(const QStringList& columns) const;
    bool setField(const QString& column, const QString& value);
    // Writes the current row (new or edited), bound controls included. A second commit of an
    // unchanged row writes nothing. The columns alwaysWritten are written even when they hold
    // what was read: the row then holds exactly this row's values in them, whatever another
    // workstation wrote there since (and the write waits for that workstation's action to end).
    bool commitRow(const QStringList& alwaysWritten = {});

    // Ties a control's "text" property (line edits, labels) to a column. Binding an already
    // bound control to another column first keeps its text in the row buffer.
    bool bind(QObject* control, const QString& column);
    void unbind(QObject* control);
    QString boundColumn(const QObject* control) const;

    // The visible rows, in table order, with the given columns (for grids and reports); only the
    // first of them when firstRowOnly.
    QSqlQuery select(const QStringList& columns, bool firstRowOnly = false) const;
    // At most limit of the visible rows that follow the row numbered after (or the first ones
    // when after is empty), in table order, the row number first: one page of a grid. Only the
    // page is read from the store, on a server as on the file.
    QSqlQuery selectPage(const QStringList& columns, const QVariant& after, int limit) const;

    // Why the last read or write that failed did not happen (a column unknown, the store not
    // opened, the driver's words on a read or a write).
    const Failure& lastError() const { return lastError_; }
    // Whether the last commitRow() was refused because the store already holds a row with the
    // same code (a server keeps codes unique even when two workstations enrol at once).
    bool refusedDuplicate() const { return refusedDuplicate_; }
    QString canonicalColumn(const QString& column) const;
    // canonicalColumn() for a column the caller's code names: an unknown one is a fault in that
    // code, asserted in debug builds and logged in release builds.
    QString knownColumn(const QString& column) const;

    // What a commit changes, as a step that puts it back (used when the transaction that held
    // the commit is rolled back): the row is pending again with its edits.
    std::function<void()> commitState();

  signals:
    void currentRowChanged();

  private:
    struct Binding
    {
        QPointer<QObject> control;
        QString column;
    };

    // The table in SQL, as the store names it.
    QString storedTable() const;
    bool loadFirstRow();
    bool filterMatchesNothing() const;
    // The stored code a typed code names, as setCodeFilter() chooses it; the typed code itself
    // when none is stored. False when the store could not be read.
    bool storedSpelling(const QString& typedCode, QString* stored);
    // The conditions of the filter, for a WHERE clause (none without a filter).
    QStringList filterConditions() const;
    // The rows a select reads: those after a row number (when valid), at most limit (0: all).
    struct Stretch
    {
        QVariant after;
        int limit = 0;
    };
    QSqlQuery runSelect(const QStringList& columns, const Stretch& stretch) const;
    QSqlQuery prepareSelect(const QStringList& columns, const Stretch& stretch) const;
    void bindFilterValue(QSqlQuery& query) const;
    void pushToControls();
    void pushToControl(const Binding& binding);
    void pullFromControls();
    void pullFromControl(const Binding& binding);
    bool storable(const QStringList& columns);
    bool insertRow();
    bool updateRow(const QStringList& changed);
    QStringList changedColumns() const;
    bool fail(const Failure& failure);
    bool failQuery(Failure::Kind kind, const QString& step, const QSqlError& error);

    Database::File file_;
    QString table_;
    QStringList columns_;
    QString filterColumn_;
    QString filterValue_;
    bool hasRow_ = false;
    bool rowsSeen_ = false;
    qint64 rowId_ = -1;
    QHash<QString, QString> values_;
    QHash<QString, QString> stored_;
    mutable int count_ = -1;
    QList<Binding> bindings_;
    Failure lastError_;
    bool refusedDuplicate_ = false;
};
