#pragma once

#include <QSqlDatabase>
#include <QString>

// The store's side of the registry's export secret (Pseudonyms): table ExportSecret, whose first
// row (lowest ID) holds 32 random bytes from libsodium as hexadecimal text.
namespace ExportSecret {

inline const QString Table = QStringLiteral("ExportSecret");
inline const QString Column = QStringLiteral("Secret");

// Adds a new secret when the table holds none, in the caller's transaction. False with the
// driver's words (or why no random bytes were had).
bool make(QSqlDatabase& db, QString* error);
// The secret held (empty when none). False with the driver's words.
bool read(QSqlDatabase& db, QByteArray* secret, QString* error);

} // namespace ExportSecret
