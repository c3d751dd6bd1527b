#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QStringListModel>
#include <QVariant>

namespace SubjectPages {
class Rows;
}

// The subjects chosen, for a grid: read from the store a page at a time as the grid scrolls
// (each page after the last row read), never copied whole. Read-only. A failed read is told.
class SubjectGridModel : public QAbstractTableModel
{
    Q_OBJECT

  public:
    static constexpr int PageRows = 256;

    // The columns shown and their headings, in order.
    SubjectGridModel(const QStringList& columns, const QStringList& headings,
                     QObject* parent = nullptr);

    // Reads the chosen rows again, in table order; they must outlive the model's reads.
    bool show(const SubjectPages::Rows& rows);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  private:
    // The rows after the last one read, at most a page; ok false when the read failed (and was
    // told).
    QList<QVariantList> nextPage(bool* ok);

    QStringList columns_;
    QStringList headings_;
    const SubjectPages::Rows* source_ = nullptr;
    QList<QVariantList> rows_;
    QVariant lastKey_;
    bool more_ = false;
};

// Each value of a column of the subjects once, in Persian alphabetical order: the entries of a
// drop-down list. The store gives them in code-point order (through the column's index, one
// seek a value) and they are sorted here, so the files need no ordering of their own.
class DistinctValuesModel : public QStringListModel
{
    Q_OBJECT

  public:
    explicit DistinctValuesModel(const QString& column, QObject* parent = nullptr);
};

// The first values of a column of the subjects, each once and in Persian alphabetical order, that
// begin with a prefix: what a completer offers while the operator types, read through the column's
// index.
class PrefixValuesModel : public QStringListModel
{
    Q_OBJECT

  public:
    static constexpr int Offered = 50;

    explicit PrefixValuesModel(const QString& column, QObject* parent = nullptr);

    void setPrefix(const QString& prefix);

  private:
    QString column_;
};

// Sorts texts in Persian alphabetical order (پ after ب, ک and گ after ق, ی last; the Arabic
// forms of Yeh and Kaf with their Persian letters).
void sortPersian(QStringList& texts);
