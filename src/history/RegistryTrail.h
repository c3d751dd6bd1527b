#pragma once

#include "data/AuditTrail.h"

#include <QAbstractTableModel>
#include <QWidget>

class QLabel;
class QTableView;

// How a trail row reads on screen, for one subject's trail (without the code) and for the
// whole registry's (with it).
namespace TrailRows {
QStringList headers(bool withCode);
QStringList cells(const AuditTrail::Entry& entry, bool withCode);
// Whether the trail's hash chain is whole, or where it breaks, in Persian.
QString chainState(const AuditTrail::Verification& verdict);
} // namespace TrailRows

// The whole registry's trail, newest first, read a page at a time as the view scrolls down:
// a trail of millions of rows opens as fast as one of ten.
class RegistryTrailModel : public QAbstractTableModel
{
    Q_OBJECT

  public:
    static constexpr int PageSize = 200;

    explicit RegistryTrailModel(QObject* parent = nullptr);

    // Reads the newest page again; false with the reason when the file cannot be read.
    bool reload(QString* error);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

  private:
    bool appendPage(QString* error);

    QList<QStringList> rows_;
    qint64 oldestId_ = 0;
    bool complete_ = false;
};

// The window with the registry's trail: who, where, when, which action, which subject, which
// field, and its old and new value.
class FrmRegistryTrail : public QWidget
{
    Q_OBJECT

  public:
    explicit FrmRegistryTrail(QWidget* parent = nullptr);

    // Reads the newest rows; false (with a Persian notice) when they cannot be read.
    bool showTrail();

  private:
    // Checks the chain and says on the line above the table whether it is whole.
    void showChainState();

    QLabel* chainState_ = nullptr;
    RegistryTrailModel* model_ = nullptr;
    QTableView* table_ = nullptr;
};

// Opens the registry's trail modally over owner; returns when it is closed.
void ShowRegistryTrail(QWidget* owner);
