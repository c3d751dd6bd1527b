/*
 * Keeps one copy of the settings row's theme and text size and the clinic row's name and address.
 * Each getter first calls ensureRead(), which reads both rows again only when storeKey() no longer
 * matches the key of the last read. adopt() installs the values read and emits a signal for each
 * that changed. Writes run through storeInto(): one field set per transaction, after which both
 * rows are read back and adopted.
 */
#include "data/ClinicSettings.h"

#include "data/Columns.h"
#include "data/Database.h"
#include "data/RecordSet.h"
#include "data/ServerStore.h"
#include "data/Transaction.h"

namespace {

// The step of the Refused failure when the table holds no row to write into.
const QString settingsRowStep = QStringLiteral("settings-row");

} // namespace

// Built on the first call and shared by every later one.
ClinicSettings& ClinicSettings::instance()
{
    static ClinicSettings settings;
    return settings;
}

ClinicSettings::ClinicSettings() = default;
ClinicSettings::~ClinicSettings() = default;

QString ClinicSettings::theme()
{
    ensureRead();
    return values_.theme;
}

QString ClinicSettings::textSize()
{
    ensureRead();
    return values_.textSize;
}

QString ClinicSettings::clinicName()
{
    ensureRead();
    return values_.name;
}

QString ClinicSettings::clinicAddress()
{
    ensureRead();
    return values_.address;
}

// The folder and the store the kept values were read from: another one (a restarted store, a
// server chosen) is read anew.
QString ClinicSettings::storeKey() const
{
    // Joined by a newline, so the key is never empty and the first getter always reads; choosing
    // another server changes the URI part and forces a new read.
    return Database::absolutePath(Database::File::Settings) + QLatin1Char('\n') +
           (Database::isServer(Database::File::Clinic) ? ServerStore::chosenUri() : QString());
}

void ClinicSettings::ensureRead()
{
    // A matching key means no store access at all.
    if (readKey_ == storeKey())
        return;
    // A first read that fails is told through readFailed (the screens show it in the box of
    // failed reads); the screens then work with empty values, as they did with an empty settings
    // row.
    Values read;
    // Both rows are tried even when the first fails; a failed row leaves its fields empty in read.
    QList<Failure> failed;
    if (!readSettingsRow(&read))
        failed << settings_->lastError();
    if (!readClinicRow(&read))
        failed << clinic_->lastError();
    // Records the key even after a failure, so getters do not retry until the key changes;
    // reload() reads again.
    adopt(read);
    for (const Failure& failure : std::as_const(failed))
        emit readFailed(readFailure(false, failure));
}

bool ClinicSettings::readSettingsRow(Values* into)
{
    // Made on first use and kept for later refreshes and writes.
    if (!settings_)
        settings_ = std::make_unique<RecordSet>(Database::File::Settings, TableName::Settings);
    if (!settings_->refresh())
        return false;
    into->theme = settings_->field(SettingsColumn::Theme);
    into->textSize = settings_->field(SettingsColumn::TextSize);
    return true;
}

bool ClinicSettings::readClinicRow(Values* into)
{
    // The clinic's columns are the same on either store; where they live is read at each use.
    if (!clinic_)
        clinic_ = std::make_unique<RecordSet>(Database::File::Clinic, TableName::Clinic);
    if (!clinic_->refresh())
        return false;
    into->name = clinic_->field(SettingsColumn::Name);
    into->address = clinic_->field(SettingsColumn::Address);
    return true;
}

void ClinicSettings::adopt(const Values& read)
{
    readKey_ = storeKey();
    const Values before = values_;
    values_ = read;
    // changed() comes once, after the specific signals, and only when something differs.
    if (before == read)
        return;
    if (before.theme != read.theme)
        emit themeChanged(read.theme);
    if (before.textSize != read.textSize)
        emit textSizeChanged(read.textSize);
    if (before.name != read.name || before.address != read.address)
        emit clinicChanged(read.name, read.address);
    emit changed();
}

Failure ClinicSettings::readFailure(bool read, const Failure& cause) const
{
    return read ? Failure::none()
                : Failure::of(Failure::Kind::Unreadable, QStringLiteral("read-settings"))
                      .after(cause);
}

Failure ClinicSettings::reload()
{
    // Starts from the kept values; any failure returns before adopt(), so nothing kept changes.
    Values read = values_;
    if (!readSettingsRow(&read))
        return readFailure(false, settings_->lastError());
    if (!readClinicRow(&read))
        return readFailure(false, clinic_->lastError());
    adopt(read);
    return Failure::none();
}

Failure ClinicSettings::reloadClinic()
{
    ensureRead();
    // ensureRead() first, so the settings row is in place and only the clinic row is read here.
    Values read = values_;
    if (!readClinicRow(&read))
        return readFailure(false, clinic_->lastError());
    adopt(read);
    return Failure::none();
}

Failure ClinicSettings::storeTheme(const QString& number)
{
    // ensureRead() guarantees settings_ exists before it is dereferenced.
    ensureRead();
    return storeInto(*settings_, {{SettingsColumn::Theme, number}}, QStringLiteral("store-theme"));
}

Failure ClinicSettings::storeTextSize(const QString& percent)
{
    ensureRead();
    return storeInto(*settings_, {{SettingsColumn::TextSize, percent}},
                     QStringLiteral("store-text-size"));
}

Failure ClinicSettings::storeClinic(const QString& name, const QString& address)
{
    ensureRead();
    return storeInto(*clinic_, {{SettingsColumn::Name, name}, {SettingsColumn::Address, address}},
                     QStringLiteral("store-clinic"));
}

// The stored row is read again first, so that nothing but the given fields is written; then
// the row is read back, and the kept values follow what the store holds.
Failure ClinicSettings::storeInto(RecordSet& row, const QList<std::pair<QString, QString>>& fields,
                                  const QString& step)
{
    // The inner block ends the Transaction object before the rows are read back.
    bool noRow = false;
    bool stored = false;
    Failure failed;
    {
        Transaction transaction(row.file());
        if (!transaction.isActive()) {
            failed = transaction.failure();
        } else if (!row.refresh()) {
            failed = row.lastError();
        } else if (noRow = row.bof(); !noRow) {
            for (const auto& [column, value] : fields)
                row.setField(column, value);
            if (!row.commitRow())
                failed = row.lastError();
            else if (!(stored = transaction.commit()))
                failed = transaction.failure();
        }
    }
    // Both rows are read back whatever happened; a write failure is kept over a later read
    // failure.
    Values read = values_;
    if (!readSettingsRow(&read))
        failed = failed ? failed : settings_->lastError();
    else if (!readClinicRow(&read))
        failed = failed ? failed : clinic_->lastError();
    else
        adopt(read);
    // A committed write succeeds even if the read back failed.
    if (stored)
        return Failure::none();
    // Not stored and no failure can only be the missing-row case.
    if (!failed)
        return Failure::of(Failure::Kind::Refused, settingsRowStep,
                           Database::shownName(row.file()));
    return Failure::of(Failure::Kind::Unwritten, step).after(failed);
}

bool ClinicSettings::onServer() const
{
    // Asks about the subject file, while storeKey() asks about the clinic file.
    return Database::isServer(Database::File::Subjects);
}

QString ClinicSettings::storeName() const
{
    return Database::shownName(Database::File::Subjects);
}

QString ClinicSettings::serverUri() const
{
    return ServerStore::chosenUri();
}

bool ClinicSettings::serverOverridden() const
{
    return ServerStore::isOverridden();
}

Failure ClinicSettings::probeServer(const ServerChoice::Address& address) const
{
    const ServerStore::Connection connection(address);
    // One connection attempt; no problem means the server answered.
    if (!connection.problem())
        return Failure::none();
    return Failure::of(Failure::Kind::Server, QStringLiteral("probe-server"))
        .after(connection.problem());
}

Failure ClinicSettings::chooseServer(const QString& uri)
{
    Failure problem;
    if (!ServerStore::store(uri, &problem))
        return Failure::of(Failure::Kind::Unwritten, QStringLiteral("choose-server"))
            .after(problem);
    // The stored choice changes storeKey(), so this reads the clinic of the new store and signals
    // its changes before storeChanged().
    ensureRead(); // the clinic of the store now chosen
    emit storeChanged();
    return Failure::none();
}
