#pragma once

#include <QSqlDatabase>
#include <QString>

// Administrations written as earlier layouts held them (a table of Code, Number, AdministeredAt
// and the answer columns "1" … "15"), moved into the store's tables as the list of layouts moves
// them: a test writes its rows into the temporary table Table between begin() and move().
namespace EarlierAdministrations {

inline const QString Table = QStringLiteral("EarlierAdministration");

// Makes the temporary table, empty. False with the store's words.
bool begin(QSqlDatabase& db, QString* error);
// Moves its rows into ScaleAdministration and ScaleAnswer (new IDs) and drops it.
bool move(QSqlDatabase& db, QString* error);

} // namespace EarlierAdministrations
