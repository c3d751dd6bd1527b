#pragma once

#include "data/Failure.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

#include <memory>

class RecordSet;

// The enrolled subjects (IDE) as the code finder reads them: the rows of one exact value of one
// column, a page at a time in table order, and the values a name list offers.
namespace SubjectPages {

// One page of rows: each row's values of the columns asked for, and the key of its last row,
// after which the next page starts.
struct Page
{
    QList<QVariantList> rows;
    QVariant lastKey;
};

// The subjects shown: every subject, or those whose column equals a value (compared as text;
// the value is data, never SQL).
class Rows
{
  public:
    Rows();
    ~Rows();
    Rows(const Rows&) = delete;
    Rows& operator=(const Rows&) = delete;

    // Every subject.
    Failure showAll();
    // Only the subjects whose column holds exactly value.
    Failure filter(const QString& column, const QString& value);
    // At most limit of the rows that follow the row with the key after (the first ones when
    // after is not valid), with the given columns. Only the page is read from the store.
    Failure page(const QStringList& columns, const QVariant& after, int limit, Page* page) const;
    // The first row's value of the column (empty when there is no row).
    QString firstRow(const QString& column) const;

  private:
    Failure attempt(const std::function<bool()>& steps) const;

    std::unique_ptr<RecordSet> records_;
};

// Each value of a column once, in code-point order, through the column's index (one seek a
// value).
Failure distinctValues(const QString& column, QStringList* values);
// At most limit values of a column that begin with prefix, each once, in code-point order.
Failure valuesWithPrefix(const QString& column, const QString& prefix, int limit,
                         QStringList* values);

} // namespace SubjectPages
