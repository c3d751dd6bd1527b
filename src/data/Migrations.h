#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The one numbered list of the store's layouts, frozen: each step is the text (and code) that
// brought the stores from the version before it to its own, written once and never computed from
// today's tables. Every store goes through it: a new file or server is made by applying every
// step, a file of an earlier version, an old backup brought in and an older server layout by
// applying the steps they lack, each in one transaction. A step that does not concern a store
// changes nothing in it, and only raises its version.
//
//   1  the first layout: the subject tables IDE, Answer and Print1 with their look-up indexes;
//      the settings file's Theme (TH, Name, Adress)
//   2  the history: Administration and AuditTrail (the server's layout 1)
//   3  the test screen's text size: Theme.TextSize
//   4  the clinic's name and address shared on a server: Clinic (the server's layout 2)
//   5  the server's look-up indexes keyed by column and then row number (the server's layout 3)
//   6  the installed scales: Scale (the server's layout 4)
//   7  the administrations of any scale: ScaleAdministration (code, scale, version, checksum,
//      number, moment) and ScaleAnswer (one row per answer given), the table Administration
//      moved into them (IDs kept) and replaced by a view of the same columns over them for the
//      built-in scale (the server's layout 5)
//   8  the trail's hash chain: AuditTrail.Origin and AuditTrail.Hash, the rows already written
//      chained once in ID order (the server's layout 6)
//   9  the people who sign in: Accounts and SignIn (the idle lock's minutes), in the settings
//      file or on the server (the server's layout 7)
//  10  whether an account is switched off (Accounts.Active), and the notices a workstation gave
//      once (Notices, in the settings file) (the server's layout 8)
//  11  the registry's export secret: ExportSecret (one row of random bytes, made on a server as
//      the step is taken, in a file at its first de-identified export) (the server's layout 9)
//  12  the electronic signatures of results: Signature, with the subjects (the server's layout 10)
//
// A file knows its version (SQLite's user_version). Files made before it was kept carry 0: their
// version is recognised from their tables (the highest version whose tables and columns they
// hold). A server keeps the number of its layout in table SenvoraSchema, as earlier programs
// numbered them (1, 2, 3); each step says which layout it leaves a server at.
namespace Migrations {

enum class Store
{
    SubjectFile,
    SettingsFile,
    Server
};

struct Step
{
    int version;
    QStringList subjectFile;  // SQLite, the subject file
    QStringList settingsFile; // SQLite, the settings file
    QStringList server;       // PostgreSQL
    int serverLayout;         // the number table SenvoraSchema holds once a server took the step
};

// Every step, in order; steps()[i].version == i + 1.
const QList<Step>& steps();
int latest();
// The statements of one step for one store.
QStringList statements(const Step& step, Store store);

// Files.
// The file's version: its user_version, or when it has none, the version its tables show (0:
// none of ours). A version above latest() is a file a later program made.
int fileVersion(QSqlDatabase& db, Store store);
// Applies the steps after `from` and records the latest version, in the caller's transaction.
// False with the driver's words.
bool upgradeFile(QSqlDatabase& db, Store store, int from, QString* error);
// The tables and columns (lower case "table.column") a file holds after the steps up to version.
QStringList fileLayout(Store store, int version);

// The rows of a table Administration as versions 2 to 5 hold it (source: its quoted name, e.g.
// in an attached file) moved into ScaleAdministration and ScaleAnswer as step 6 moves them; the
// administrations take the IDs the expression id gives (new ones when it is empty, or NULL on a
// file). For a file of an earlier version brought in by copying its rows.
QStringList movedAdministrations(const QString& source, const QString& id);

// Servers.
// The server layout number a program of this version writes, and the version of a layout number
// an earlier program wrote (0 for none).
int serverLayout();
int versionOfServerLayout(int layout);
// Applies the steps after version `from` to the server and records its layout number, in the
// caller's transaction. False with the driver's words.
bool upgradeServer(QSqlDatabase& db, int from, QString* error);

} // namespace Migrations
