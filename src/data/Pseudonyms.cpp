/*
 * Derives a registry's export keys from one secret kept as hex text in the subjects store. load
 * reads the secret and, only when none is stored, makes one inside a transaction and reads it
 * back. Keys hashes each code under that secret through keyed alone; pseudonym and dayShift pass
 * it different purpose bytes, so one code gives two unrelated hashes.
 */
#include "data/Pseudonyms.h"

#include "data/DataFailure.h"
#include "data/Database.h"
#include "data/ExportSecret.h"
#include "data/SqlText.h"

#include <QSqlError>
#include <QSqlQuery>

#include <sodium.h>

namespace {

// sodium_init runs once, on the first call, through the function-local static; it returns 1 when
// libsodium was already started, so any result at or above zero counts as ready.
bool sodiumReady()
{
    static const bool initialised = sodium_init() >= 0;
    return initialised;
}

// Purposes that keep the hashes of one code apart.
constexpr char PseudonymPurpose = 'P';
constexpr char ShiftPurpose = 'D';

} // namespace

namespace ExportSecret {

bool make(QSqlDatabase& db, QString* error)
{
    QByteArray secret;
    if (!read(db, &secret, error))
        return false;
    // An existing secret is never replaced, as every pseudonym and shift made so far depends on
    // it.
    if (!secret.isEmpty())
        return true;
    if (!sodiumReady()) {
        *error = QStringLiteral("libsodium could not start");
        return false;
    }
    QByteArray bytes(Pseudonyms::Keys::SecretBytes, '\0');
    randombytes_buf(bytes.data(), static_cast<size_t>(bytes.size()));
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)")
                      .arg(SqlText::quoted(Table), SqlText::quoted(Column)));
    query.addBindValue(QString::fromLatin1(bytes.toHex()));
    sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    if (query.exec())
        return true;
    *error = query.lastError().text();
    return false;
}

// Takes the row with the lowest ID, so every reader agrees when two rows exist. No row is not a
// failure: the secret comes back empty with true, which load() takes as none made yet.
bool read(QSqlDatabase& db, QByteArray* secret, QString* error)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1")
                        .arg(SqlText::quoted(Column), SqlText::quoted(Table),
                             SqlText::quoted(QStringLiteral("ID"))))) {
        *error = query.lastError().text();
        return false;
    }
    secret->clear();
    if (query.next())
        *secret = QByteArray::fromHex(query.value(0).toString().toLatin1());
    return true;
}

} // namespace ExportSecret

namespace Pseudonyms {

QByteArray Keys::keyed(char purpose, const QString& code, int bytes) const
{
    QByteArray message = code.toUtf8();
    // With the purpose byte first, code "A1" is hashed as the bytes P, A, 1 for its pseudonym and
    // D, A, 1 for its shift.
    message.prepend(purpose);
    QByteArray out(bytes, '\0');
    // An unusable key, a libsodium that did not start or a failed hash each give an empty array,
    // which pseudonym() turns into an empty string and dayShift() into 0.
    if (!isValid() || !sodiumReady() ||
        crypto_generichash(reinterpret_cast<unsigned char*>(out.data()),
                           static_cast<size_t>(out.size()),
                           reinterpret_cast<const unsigned char*>(message.constData()),
                           static_cast<unsigned long long>(message.size()),
                           reinterpret_cast<const unsigned char*>(secret_.constData()),
                           static_cast<size_t>(secret_.size())) != 0)
        return {};
    return out;
}

QString Keys::pseudonym(const QString& code) const
{
    return QString::fromLatin1(keyed(PseudonymPurpose, code, 16).toHex());
}

int Keys::dayShift(const QString& code) const
{
    const QByteArray hash = keyed(ShiftPurpose, code, 16);
    if (hash.isEmpty())
        return 0;
    quint64 value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | static_cast<unsigned char>(hash.at(i));
    // 730 outcomes: 1 … 365 days back or forward (the bias of 2^64 mod 730 is nil in practice).
    const int step = static_cast<int>(value % (2 * LongestShift));
    // The first 8 hash bytes, read big-endian, give a step from 0 to 729. Steps 0 to 364 become -1
    // to -365, and steps 365 to 729 become 1 to 365: step 0 gives -1, step 365 gives 1, step 729
    // gives 365.
    return step < LongestShift ? -(step + 1) : step - LongestShift + 1;
}

Failure load(Keys* keys)
{
    const auto failed = [](const QString& detail) {
        return DataFailure::within(Failure::Kind::Unreadable, Step,
                                   Failure::words(Failure::Kind::Unreadable, detail));
    };
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    if (!db.isOpen())
        return DataFailure::within(Failure::Kind::Unreadable, Step,
                                   Database::lastError(Database::File::Subjects));
    QByteArray secret;
    QString error;
    if (!ExportSecret::read(db, &secret, &error))
        return failed(error);
    if (secret.isEmpty()) {
        // A registry without one (every layout made since it exists has one): made once, then
        // read back, so that two rooms making one at once both take the first.
        if (!db.transaction())
            return failed(db.lastError().text());
        // An empty error here means make() succeeded and the commit failed, so the database's own
        // error is reported.
        if (!ExportSecret::make(db, &error) || !db.commit()) {
            if (error.isEmpty())
                error = db.lastError().text();
            db.rollback();
            return failed(error);
        }
        if (!ExportSecret::read(db, &secret, &error))
            return failed(error);
    }
    *keys = Keys(secret);
    // A stored value of the wrong length, such as hex of fewer bytes, is refused rather than used
    // as a key.
    if (!keys->isValid())
        return failed(QStringLiteral("the stored secret is not %1 bytes").arg(Keys::SecretBytes));
    return Failure::none();
}

} // namespace Pseudonyms
