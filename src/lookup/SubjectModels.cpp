/*
 * Feeds the subject grid and the name drop-downs from the store. SubjectGridModel holds a pointer
 * to the chosen rows and reads them a page at a time. show() resets the model to the first page,
 * and fetchMore() appends the next page after lastKey_ whenever the view scrolls near the end. The
 * list models read their values in one step, sort them with sortPersian and show nothing when the
 * read fails. Every failed read is reported once through told().
 */
#include "lookup/SubjectModels.h"

#include "data/SubjectPages.h"
#include "ui/FailureText.h"

#include <QCollator>

#include <algorithm>
#include <vector>

namespace {

// A failed read of the subjects, told as every failed read is.
bool told(const Failure& failure)
{
    // A Failure is true when the read failed, so told() returns true only on success, after a
    // failure has been shown with its detail.
    if (failure)
        FailureText::showDetail(
            QStringLiteral("فهرست آزمودنی‌ها خوانده نشد."), failure);
    return !failure;
}

// The values read, in Persian order (none when the read failed).
QStringList inPersianOrder(const Failure& failure, QStringList values)
{
    // A failed read yields an empty list, so a drop-down is left empty rather than half filled.
    if (!told(failure))
        return {};
    sortPersian(values);
    return values;
}

} // namespace

SubjectGridModel::SubjectGridModel(const QStringList& columns, const QStringList& headings,
                                   QObject* parent)
    : QAbstractTableModel(parent), columns_(columns), headings_(headings)
{}

bool SubjectGridModel::show(const SubjectPages::Rows& rows)
{
    // The reset brackets the swap, so views drop the old rows. Clearing lastKey_ restarts reading
    // at the first row of the new selection, and only that first page is held.
    beginResetModel();
    source_ = &rows;
    lastKey_ = QVariant();
    bool ok = false;
    rows_ = nextPage(&ok);
    endResetModel();
    return ok;
}

QList<QVariantList> SubjectGridModel::nextPage(bool* ok)
{
    SubjectPages::Page page;
    // Before show() there is no source, the page stays empty and more_ turns false.
    const Failure failure =
        source_ ? source_->page(columns_, lastKey_, PageRows, &page) : Failure();
    // A full page means more may follow. With exactly 256 rows, more_ stays true, the next fetch
    // returns an empty page and that sets more_ false.
    lastKey_ = page.lastKey;
    // Settled before a failure is told: the view asks for more while the box is open.
    more_ = page.rows.size() == PageRows;
    *ok = source_ && told(failure);
    return page.rows;
}

int SubjectGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int SubjectGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant SubjectGridModel::data(const QModelIndex& index, int role) const
{
    // Only text roles are answered, so the grid shows the values and nothing else.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return rows_[index.row()][index.column()];
}

QVariant SubjectGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only the column headings are given here; all other header requests fall back to the base
    // class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < headings_.size())
        return headings_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool SubjectGridModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && more_;
}

void SubjectGridModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    bool ok = false;
    const QList<QVariantList> page = nextPage(&ok);
    // An empty page adds nothing, because beginInsertRows with a last row before the first would
    // be invalid.
    if (page.isEmpty())
        return;
    const int before = static_cast<int>(rows_.size());
    // For example, with 256 rows held, a page of 100 inserts rows 256 to 355.
    beginInsertRows({}, before, before + static_cast<int>(page.size()) - 1);
    rows_ << page;
    endInsertRows();
}

DistinctValuesModel::DistinctValuesModel(const QString& column, QObject* parent)
    : QStringListModel(parent)
{
    QStringList values;
    // Read once, at construction; later changes to the store are not seen.
    const Failure failure = SubjectPages::distinctValues(column, &values);
    setStringList(inPersianOrder(failure, values));
}

PrefixValuesModel::PrefixValuesModel(const QString& column, QObject* parent)
    : QStringListModel(parent), column_(column)
{}

void PrefixValuesModel::setPrefix(const QString& prefix)
{
    QStringList values;
    // Each call reads the store again, keeping at most Offered (50) values.
    const Failure failure = SubjectPages::valuesWithPrefix(column_, prefix, Offered, &values);
    setStringList(inPersianOrder(failure, values));
}

void sortPersian(QStringList& texts)
{
    // The Arabic Yeh and Kaf of older entries are the same letters as the Persian ones.
    static const QCollator collator(QLocale(QLocale::Persian, QLocale::Iran));
    // The folding applies only to the sort keys, so the returned texts keep their own letters.
    const auto folded = [](QString text) {
        return text.replace(QChar(0x064A), QChar(0x06CC)).replace(QChar(0x0643), QChar(0x06A9));
    };
    std::vector<std::pair<QCollatorSortKey, qsizetype>> keys;
    keys.reserve(static_cast<std::size_t>(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i)
        keys.emplace_back(collator.sortKey(folded(texts[i])), i);
    // Each key is paired with its index, and a stable sort keeps texts whose keys are equal in
    // their input order.
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first.compare(b.first) < 0; });
    QStringList sorted;
    sorted.reserve(texts.size());
    for (const auto& key : keys)
        sorted << texts[key.second];
    texts = std::move(sorted);
}
