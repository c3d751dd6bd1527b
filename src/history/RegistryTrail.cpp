/*
 * Shows the whole audit trail, newest first, in a window along with whether its hash chain is
 * intact. TrailRows turns each entry into Persian text cells. RegistryTrailModel reads the trail a
 * page at a time into those cells, loading more only when the view asks. FrmRegistryTrail puts the
 * model in a table and fills in the chain verdict afterwards. ShowRegistryTrail loads the first
 * page before opening: if it cannot be read, a notice is shown and the window never opens.
 */
#include "history/RegistryTrail.h"

#include "data/Accounts.h"
#include "data/OutgoingTrail.h"
#include "data/ScaleStore.h"
#include "data/Signatures.h"
#include "data/SubjectHistory.h"
#include "ui/Accessible.h"
#include "ui/ModalRun.h"
#include "ui/Notice.h"
#include "ui/StoreWords.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace TrailRows {

namespace {

QString actionText(const QString& action)
{
    namespace A = AuditTrail::Action;
    // Built once and shared by all calls. It covers actions from the trail itself, outgoing data,
    // accounts, signatures and the scale store.
    static const QHash<QString, QString> texts{
        {A::Enrolment, QStringLiteral("ثبت آزمودنی")},
        {A::TestSave, QStringLiteral("ذخیره پاسخ‌ها")},
        {A::Retest, QStringLiteral("آزمون مجدد")},
        {A::Scoring, QStringLiteral("نمره‌گذاری")},
        {A::SubjectEdit, QStringLiteral("ویرایش مشخصات")},
        {A::Restore, QStringLiteral("بازیابی")},
        {A::AlertShown, QStringLiteral("نمایش هشدار")},
        {OutgoingTrail::Action::Backup, QStringLiteral("پشتیبان‌گیری")},
        {OutgoingTrail::Action::Export, QStringLiteral("خروجی")},
        {Accounts::TrailAction::SignIn, QStringLiteral("ورود")},
        {Accounts::TrailAction::Switch, QStringLiteral("جابه‌جایی کاربر")},
        {Accounts::TrailAction::AddAccount, QStringLiteral("افزودن کاربر")},
        {Accounts::TrailAction::ChangeRole, QStringLiteral("تغییر نقش")},
        {Accounts::TrailAction::ChangeState, QStringLiteral("فعال یا غیرفعال کردن کاربر")},
        {Accounts::TrailAction::ResetPassword, QStringLiteral("گذرواژه تازه")},
        {Accounts::TrailAction::IdleLock, QStringLiteral("زمان قفل خودکار")},
        {Signatures::TrailAction::Sign, QStringLiteral("امضای نتیجه")},
        {Signatures::TrailAction::Refused, QStringLiteral("امضای ردشده")},
        {Signatures::TrailAction::Supersede, QStringLiteral("کنار رفتن امضا")},
        {ScaleStore::TrailAction::Install, QStringLiteral("نصب مقیاس")},
        {ScaleStore::TrailAction::Switch, QStringLiteral("فعال یا غیرفعال کردن مقیاس")},
    };
    // An action with no text here is shown by its raw key rather than left blank.
    return texts.value(action, action);
}

// The restore's own fields, worded; every other field is a column's name, shown as it is.
QString fieldText(const AuditTrail::Entry& entry)
{
    namespace F = AuditTrail::RestoreField;
    static const QHash<QString, QString> texts{
        {F::TrailRows,
         QStringLiteral(
             "ردیف‌های ردپا (پیش از بازیابی، در نسخه پشتیبان)")},
        {F::ChainedOnRestore,
         QStringLiteral(
             "ردیف‌های بی‌زنجیرهٔ نسخه پشتیبان که در بازیابی زنجیره‌دار شدند")},
        {F::BrokenAccepted,
         QStringLiteral("زنجیرهٔ گسستهٔ نسخه پشتیبان با تأیید کاربر پذیرفته شد؛ ردیف گسست")},
    };
    // Only restore entries carry these special field keys, so other actions never look up this
    // table.
    if (entry.action != AuditTrail::Action::Restore)
        return entry.change.field;
    return texts.value(entry.change.field, entry.change.field);
}

} // namespace

QStringList headers(bool withCode)
{
    QStringList all{QStringLiteral("زمان"), QStringLiteral("کاربر"), QStringLiteral("رایانه"),
                    QStringLiteral("کار")};
    // The subject code goes fifth, in the same place cells() puts entry.code, so headers and cells
    // must change together.
    if (withCode)
        all << QStringLiteral("کد آزمودنی");
    return all << QStringLiteral("ستون") << QStringLiteral("مقدار پیشین")
               << QStringLiteral("مقدار تازه");
}

QStringList cells(const AuditTrail::Entry& entry, bool withCode)
{
    // Rows brought in from a backup keep their action text with a note of their origin added.
    const QString action =
        entry.origin == AuditTrail::OriginBackup
            ? actionText(entry.action) + QStringLiteral(" (آورده از نسخه پشتیبان)")
            : actionText(entry.action);
    QStringList all{SubjectHistory::shownMoment(entry.at), entry.user, entry.host, action};
    if (withCode)
        all << entry.code;
    return all << fieldText(entry) << entry.change.oldValue << entry.change.newValue;
}

QString chainState(const AuditTrail::Verification& verdict)
{
    // The checks run from the worst case down: unread, then whole, then broken. A row without a
    // chain mark gets its own wording, apart from a row that was changed, removed or added.
    if (!verdict.read)
        return QStringLiteral("زنجیرهٔ ردپای تغییرات خوانده نشد: %1")
            .arg(StoreWords::reason(verdict.error));
    if (verdict.whole)
        return QStringLiteral("زنجیرهٔ ردپای تغییرات کامل است (%1 ردیف)؛ هیچ ردیفی دست نخورده "
                              "است.")
            .arg(verdict.rows);
    if (verdict.unhashed)
        return QStringLiteral("زنجیرهٔ ردپای تغییرات در ردیف %1 گسسته است: این ردیف نشان "
                              "زنجیره ندارد و بیرون از برنامه نوشته شده است.")
            .arg(verdict.brokenAt);
    return QStringLiteral("زنجیرهٔ ردپای تغییرات در ردیف %1 گسسته است: این ردیف یا ردیفی پیش "
                          "از آن بیرون از برنامه تغییر کرده، برداشته یا افزوده شده است.")
        .arg(verdict.brokenAt);
}

} // namespace TrailRows

RegistryTrailModel::RegistryTrailModel(QObject* parent) : QAbstractTableModel(parent) {}

bool RegistryTrailModel::reload(QString* error)
{
    // Clearing between begin and end tells attached views to drop every old row before the first
    // page is appended.
    beginResetModel();
    rows_.clear();
    // Resets the paging cursor so appendPage starts again from the first page.
    oldestId_ = 0;
    complete_ = false;
    endResetModel();
    return appendPage(error);
}

int RegistryTrailModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RegistryTrailModel::columnCount(const QModelIndex& parent) const
{
    // Always the column count with the code column, which is eight.
    return parent.isValid() ? 0 : static_cast<int>(TrailRows::headers(true).size());
}

QVariant RegistryTrailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    // Returns the same text for tooltips so a cut-off cell can be read in full. Out-of-range
    // indexes return an empty value through value().
    return rows_.value(index.row()).value(index.column());
}

QVariant RegistryTrailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return TrailRows::headers(true).value(section);
}

bool RegistryTrailModel::canFetchMore(const QModelIndex& parent) const
{
    // Views keep asking for more rows until a page comes back short or a read fails.
    return !parent.isValid() && !complete_;
}

void RegistryTrailModel::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        appendPage(nullptr);
}

// The next page below the oldest row read; a page that cannot be read ends the list there.
bool RegistryTrailModel::appendPage(QString* error)
{
    if (complete_)
        return true;
    Failure failed;
    // Reads up to PageSize entries older than oldestId_, newest first.
    const QList<AuditTrail::Entry> page = AuditTrail::latest(oldestId_, PageSize, &failed);
    const QString problem = StoreWords::told(failed);
    // A page shorter than PageSize means the end of the trail has been reached. A failed read also
    // stops further paging.
    complete_ = page.size() < PageSize || failed;
    if (error)
        *error = problem;
    // An empty page inserts no rows. It counts as success unless the read failed, which is how
    // reload reports a failed first page.
    if (page.isEmpty())
        return !failed;
    const int first = static_cast<int>(rows_.size());
    beginInsertRows({}, first, first + static_cast<int>(page.size()) - 1);
    for (const AuditTrail::Entry& entry : page)
        rows_ << TrailRows::cells(entry, true);
    endInsertRows();
    // Entries come newest first, so the last entry's id is the cursor for the next, older page.
    oldestId_ = page.last().id;
    return true;
}

FrmRegistryTrail::FrmRegistryTrail(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("FrmRegistryTrail"));
    setWindowTitle(QStringLiteral("ردپای تغییرات همه آزمودنی‌ها"));
    resize(980, 600);
    auto* layout = new QVBoxLayout(this);
    // Placeholder text until showChainState replaces it once the window is up.
    chainState_ = new QLabel(
        QStringLiteral("زنجیرهٔ ردپای تغییرات بررسی می‌شود…"),
        this);
    chainState_->setObjectName(QStringLiteral("TrailChainState"));
    chainState_->setWordWrap(true);
    layout->addWidget(chainState_);
    model_ = new RegistryTrailModel(this);
    table_ = new QTableView(this);
    table_->setObjectName(QStringLiteral("RegistryTrailTable"));
    Accessible::describe(
        table_, QStringLiteral("جدول ردپای تغییرات"),
        QStringLiteral(
            "هر ردیف یک تغییر است، تازه‌ترین در بالا: زمان، کاربر، رایانه، کار، "
            "کد آزمودنی، ستون و مقدار پیشین و تازه"));
    table_->setModel(model_);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setTabKeyNavigation(false); // Tab leaves the table; arrows move in it
    table_->verticalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Caps the width resizeColumnsToContents can give a long value, so a single column cannot push
    // the rest off screen.
    table_->horizontalHeader()->setMaximumSectionSize(360);
    layout->addWidget(table_, 1);
    auto* buttons = new QHBoxLayout;
    auto* closeButton = new QPushButton(QStringLiteral("بستن"), this);
    closeButton->setObjectName(QStringLiteral("RegistryTrailClose"));
    Accessible::describe(closeButton, QStringLiteral("بستن ردپای تغییرات"),
                         QStringLiteral("این پنجره را می‌بندد"));
    buttons->addStretch();
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

bool FrmRegistryTrail::showTrail()
{
    QString error;
    if (!model_->reload(&error)) {
        Notice::warn(this, QStringLiteral("ردپای تغییرات خوانده نشد.\n%1").arg(error));
        return false;
    }
    // Sized after the first page is loaded, so the widths fit real rows.
    table_->resizeColumnsToContents();
    // Once the window is up: the rows show at once, the verdict when the chain is read.
    QTimer::singleShot(0, this, &FrmRegistryTrail::showChainState);
    return true;
}

void FrmRegistryTrail::showChainState()
{
    // Verifies the whole chain, not only the rows loaded so far.
    const AuditTrail::Verification verdict = AuditTrail::verify();
    QString state = TrailRows::chainState(verdict);
    // Adds a warning when the station's server account can rewrite or delete trail rows, since a
    // whole chain alone does not rule that out.
    if (AuditTrail::rewritable())
        state += QStringLiteral(
            "\nهشدار: کاربری که این ایستگاه با آن به سرور وصل است می‌تواند ردیف‌های ردپا را "
            "تغییر دهد یا پاک کند. برای ایستگاه‌ها کاربری بسازید که تنها بتواند ردیف بیفزاید "
            "(راهنمای راه‌اندازی سرور).");
    chainState_->setText(state);
    // A dynamic property that is true only when the chain was both read and whole.
    chainState_->setProperty("chainWhole", verdict.read && verdict.whole);
    // The accessible description is updated with the verdict so assistive tools read the result,
    // not the placeholder.
    Accessible::describe(chainState_, chainState_->text(),
                         QStringLiteral("آیا ردپای تغییرات بیرون از برنامه دست خورده است"));
}

void ShowRegistryTrail(QWidget* owner)
{
    FrmRegistryTrail screen(owner);
    // The window opens only when the first page was read. Otherwise showTrail has already shown
    // its notice.
    if (screen.showTrail())
        runModal(&screen);
}
