// The store's layouts over versions: files made by earlier versions (the first layout, the one
// before history, today's before files carried a version number, one of an earlier number) open
// at the latest version with their rows, kept in place; a file of a later program is refused
// and left as it was; an old backup brought in lands at the latest version; and the list's
// frozen text makes exactly the tables the program describes today.

#include "data/Columns.h"
#include "data/Database.h"
#include "data/Migrations.h"
#include "data/Schema.h"
#include "data/SchemaCopy.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// Builds store files in the layouts of earlier versions with raw SQL, opens them through Database,
// SchemaCopy or Migrations, and reads back the version, the tables and the rows with its own
// queries.
class TestMigrations : public QObject
{
    Q_OBJECT

  private slots:
    void earlierFilesOpenAtTheLatestVersion_data();
    void earlierFilesOpenAtTheLatestVersion();
    void aLaterProgramsFileIsRefused();
    void anOldBackupIsBroughtInAtTheLatestVersion();
    void administrationsMoveIntoTheScaleTables_data();
    void administrationsMoveIntoTheScaleTables();
    void theListMakesTodaysTables_data();
    void theListMakesTodaysTables();
};

namespace {

// The tables as the versions before the list wrote them, word for word.
QString answerColumns()
{
    // Builds "[1] TEXT, [2] TEXT, …, [15] TEXT", the fifteen answer columns that Answer and the
    // history table Administration both carry.
    QStringList columns;
    for (int item = 1; item <= 15; ++item)
        columns << QStringLiteral("[%1] TEXT").arg(item);
    return columns.join(QStringLiteral(", "));
}

QStringList firstSubjectTables()
{
    // The first layout: only the three tables, with no indexes, no history tables and no version
    // stamp.
    return {
        QStringLiteral("CREATE TABLE [IDE] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [Code] TEXT, "
                       "[FName] TEXT, [LName] TEXT, [Sen] TEXT, [Jens] TEXT, [Taahol] TEXT, "
                       "[Tahsil] TEXT, [Date] TEXT, [Time] TEXT, [Group] TEXT)"),
        QStringLiteral("CREATE TABLE [Answer] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [Code] "
                       "TEXT, [Group] TEXT, %1)")
            .arg(answerColumns()),
        QStringLiteral("CREATE TABLE [Print1] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [Code] "
                       "TEXT, [FName] TEXT, [LName] TEXT, [Group] TEXT, [Score] TEXT, "
                       "[Comment] TEXT)")};
}

QStringList firstIndexes()
{
    QStringList statements;
    // One index per listed column, named table_column, for example IDE_Code on IDE(Code); IF NOT
    // EXISTS lets the upgrade meet indexes of the same name that are already there.
    for (const auto& [table, columns] :
         QList<QPair<QString, QStringList>>{{"IDE", {"Code", "FName", "LName", "Group"}},
                                            {"Answer", {"Code", "Group"}},
                                            {"Print1", {"Code", "FName", "LName", "Group"}}}) {
        for (const QString& column : columns)
            statements << QStringLiteral("CREATE INDEX IF NOT EXISTS [%1_%2] ON [%1] ([%2])")
                              .arg(table, column);
    }
    return statements;
}

QStringList historyTables()
{
    // The history layout adds Administration, where the pair (Code, Number) is unique, and
    // AuditTrail with an index on Code.
    return {
        QStringLiteral("CREATE TABLE [Administration] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "[Code] TEXT NOT NULL, [Number] INTEGER NOT NULL, [AdministeredAt] "
                       "TEXT NOT NULL, %1, UNIQUE([Code], [Number]))")
            .arg(answerColumns()),
        QStringLiteral("CREATE TABLE [AuditTrail] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, "
                       "[At] TEXT, [User] TEXT, [Host] TEXT, [Action] TEXT, [Code] TEXT, "
                       "[Field] TEXT, [OldValue] TEXT, [NewValue] TEXT)"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS [AuditTrail_Code] ON [AuditTrail] ([Code])")};
}

// The subject file as this program makes it, whatever steps the list holds.
QStringList todaysSubjectTables()
{
    QStringList statements;
    // Running every step's statements for the subject file in order, starting from an empty file,
    // gives the layout this program makes today.
    for (const Migrations::Step& step : Migrations::steps())
        statements << Migrations::statements(step, Migrations::Store::SubjectFile);
    return statements;
}

// The rows cover Persian text, a quote inside a value ('O''Neil' is stored as O'Neil), a NULL last
// name and an answer row holding only items 1 and 15; M2 has no answers at all. These are read
// back after every upgrade.
const QStringList SubjectRows{
    QStringLiteral("INSERT INTO IDE (Code, FName, LName, Date, Time, [Group]) VALUES "
                   "('M1', 'مریم', 'کاظمی', '1402/12/29', '10:00', 'A'), "
                   "('M2', 'O''Neil', NULL, '1403/01/05', '11:30', 'B')"),
    QStringLiteral("INSERT INTO Answer (Code, [Group], [1], [15]) VALUES ('M1', 'A', '1', '0')"),
    QStringLiteral("INSERT INTO Print1 (Code, Score, Comment) VALUES ('M1', '4', 'بهنجار')")};

bool run(const QString& path, const QStringList& statements)
{
    // Runs the statements in order on one connection and stops at the first one that fails, with a
    // warning naming the statement and the driver's error, so a broken setup shows its cause.
    ScopedConnection file(path, Database::Access::ReadWrite);
    QSqlQuery query(file.db());
    for (const QString& statement : statements) {
        if (!query.exec(statement)) {
            qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
            return false;
        }
    }
    return true;
}

// Each row becomes its columns joined with '|', NULL written as "<null>" so that it differs from
// empty text; a failed query yields a single "<error> …" entry, so a comparison fails and shows
// the reason.
QStringList values(QSqlDatabase db, const QString& statement)
{
    QSqlQuery query(db);
    if (!query.exec(statement))
        return {QStringLiteral("<error> ") + query.lastError().text()};
    QStringList rows;
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < query.record().count(); ++i)
            row << (query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

int userVersion(const QString& path)
{
    ScopedConnection file(path, Database::Access::ReadOnly);
    QSqlQuery query(file.db());
    return query.exec(QStringLiteral("PRAGMA user_version")) && query.next()
               ? query.value(0).toInt()
               : -1;
}

// An empty array when the file cannot be opened.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Places a subject file and a settings file of the given layout in the program folder.
void placeFiles(const QStringList& subjectSchema, const QStringList& settingsSchema, int version)
{
    // Creates the DBM folder in the current directory before writing, and both files get the same
    // user_version stamp as their last statement.
    QVERIFY(QDir().mkpath(QStringLiteral("DBM")));
    const QString stamp = QStringLiteral("PRAGMA user_version = %1").arg(version);
    QVERIFY(run(Database::absolutePath(Database::File::Subjects),
                subjectSchema + SubjectRows + QStringList{stamp}));
    // The settings row is written without TextSize, so after the upgrade it has to read back as
    // NULL in that column.
    QVERIFY(run(Database::absolutePath(Database::File::Settings),
                settingsSchema +
                    QStringList{QStringLiteral("INSERT INTO Theme (TH, Name, Adress) VALUES ('7', "
                                               "'درمانگاه سالمندان', 'تهران')"),
                                stamp}));
}

} // namespace

void TestMigrations::earlierFilesOpenAtTheLatestVersion_data()
{
    QTest::addColumn<QStringList>("subjectSchema");
    QTest::addColumn<QStringList>("settingsSchema");
    QTest::addColumn<int>("version");
    // True when the upgrade has to run steps on the subject file, so that after closing its
    // user_version reads latest; false leaves it at 0.
    QTest::addColumn<bool>("takesSteps"); // and then records its version
    QTest::addColumn<bool>("settingsTakeSteps");
    const QStringList theme{QStringLiteral("CREATE TABLE [Theme] ([TH] TEXT, [Name] TEXT, [Adress] "
                                           "TEXT)")};
    const QStringList themeWithSize{QStringLiteral("CREATE TABLE [Theme] ([TH] TEXT, [Name] TEXT, "
                                                   "[Adress] TEXT, [TextSize] TEXT)")};
    QTest::newRow("the first layout") << firstSubjectTables() << theme << 0 << true << true;
    QTest::newRow("before history")
        << firstSubjectTables() + firstIndexes() << theme << 0 << true << true;
    QTest::newRow("with history, without a version")
        << firstSubjectTables() + firstIndexes() + historyTables() << themeWithSize << 0 << true
        << true;
    const QStringList people{
        QStringLiteral("CREATE TABLE [Accounts] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [Name] "
                       "TEXT NOT NULL UNIQUE, [Role] TEXT NOT NULL, [PasswordHash] TEXT NOT NULL, "
                       "[Created] TEXT NOT NULL, [FailedAttempts] INTEGER NOT NULL DEFAULT 0, "
                       "[NextAttempt] TEXT NOT NULL DEFAULT '', [Active] INTEGER NOT NULL "
                       "DEFAULT 1)"),
        QStringLiteral("CREATE TABLE [SignIn] ([IdleLockMinutes] INTEGER NOT NULL)"),
        QStringLiteral("CREATE TABLE [Notices] ([Key] TEXT NOT NULL UNIQUE)")};
    // Files already in today's layout but never stamped: no step is expected to run, so both keep
    // user_version 0, yet fileVersion is still expected to report latest for them.
    QTest::newRow("today's, without a version")
        << todaysSubjectTables() << themeWithSize + people << 0 << false << false;
    // A stamp of 1 on a file that holds only the first tables and indexes must still lead through
    // the remaining steps.
    QTest::newRow("the first layout, numbered 1")
        << firstSubjectTables() + firstIndexes() << theme << 1 << true << true;
}

void TestMigrations::earlierFilesOpenAtTheLatestVersion()
{
    QFETCH(QStringList, subjectSchema);
    QFETCH(QStringList, settingsSchema);
    QFETCH(int, version);
    QFETCH(bool, takesSteps);
    QFETCH(bool, settingsTakeSteps);
    TestHome home;
    placeFiles(subjectSchema, settingsSchema, version);
    // placeFiles can only fail through QVERIFY, which returns from the helper alone, so the test
    // checks for a recorded failure and stops here as well.
    if (QTest::currentTestFailed())
        return;
    // verify opens and upgrades both files; told turns its result into text, and empty text means
    // no problem.
    QCOMPARE(StoreWords::told(Database::verify()), QString());
    {
        QSqlDatabase subjects = Database::connection(Database::File::Subjects);
        QSqlDatabase settings = Database::connection(Database::File::Settings);
        for (const auto& [db, store] : {std::pair{subjects, Migrations::Store::SubjectFile},
                                        std::pair{settings, Migrations::Store::SettingsFile}}) {
            // The bindings from the list are const, so each handle is copied into a plain variable
            // before it is passed to fileVersion.
            QSqlDatabase open = db;
            QCOMPARE(Migrations::fileVersion(open, store), Migrations::latest());
        }
        // Kept in place (nothing copied aside into Back/), every row as it was.
        QVERIFY(!QDir(QStringLiteral("Back")).exists() || QDir(QStringLiteral("Back")).isEmpty());
        QCOMPARE(values(subjects, QStringLiteral("SELECT ID, Code, FName, LName, [Group] FROM IDE "
                                                 "ORDER BY ID")),
                 (QStringList{"1|M1|مریم|کاظمی|A", "2|M2|O'Neil|<null>|B"}));
        // Item 2 was never written, so it reads NULL; items 1 and 15 keep '1' and '0'.
        QCOMPARE(values(subjects, QStringLiteral("SELECT Code, [1], [2], [15] FROM Answer")),
                 QStringList{"M1|1|<null>|0"});
        QCOMPARE(values(subjects, QStringLiteral("SELECT Code, Score, Comment FROM Print1")),
                 QStringList{"M1|4|بهنجار"});
        QCOMPARE(values(settings, QStringLiteral("SELECT TH, Name, Adress, TextSize FROM Theme")),
                 QStringList{"7|درمانگاه سالمندان|تهران|<null>"});
        // The history the first layout lacked is there, and the answered subject has its first
        // administration.
        QCOMPARE(
            values(subjects, QStringLiteral("SELECT Code, Number, [1], [15] FROM Administration")),
            QStringList{"M1|1|1|0"});
        QCOMPARE(values(subjects, QStringLiteral("SELECT count(*) FROM AuditTrail")),
                 QStringList{"0"});
    }
    // The program's connections are closed first, so that the version is read from the file as
    // they left it.
    Database::closeAll();
    QCOMPARE(userVersion(Database::absolutePath(Database::File::Subjects)),
             takesSteps ? Migrations::latest() : 0);
    QCOMPARE(userVersion(Database::absolutePath(Database::File::Settings)),
             settingsTakeSteps ? Migrations::latest() : 0);
}

// Both files are stamped one past the latest version, the mark of a later program.
void TestMigrations::aLaterProgramsFileIsRefused()
{
    TestHome home;
    const QStringList theme{QStringLiteral("CREATE TABLE [Theme] ([TH] TEXT, [Name] TEXT, [Adress] "
                                           "TEXT, [TextSize] TEXT)")};
    placeFiles(firstSubjectTables() + firstIndexes() + historyTables(), theme,
               Migrations::latest() + 1);
    const QString path = Database::absolutePath(Database::File::Subjects);
    // The file's bytes are taken before verify and compared after closing, which shows the refusal
    // wrote nothing to it.
    const QByteArray before = bytesOf(path);
    const QString problem = StoreWords::told(Database::verify());
    QVERIFY2(problem.contains(QStringLiteral("نسخه تازه‌تری از برنامه")),
             qPrintable(problem));
    // Both files carry the later stamp, so the message may name either of them.
    QVERIFY(problem.contains(Database::relativePath(Database::File::Settings)) ||
            problem.contains(Database::relativePath(Database::File::Subjects)));
    Database::closeAll();
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(userVersion(path), Migrations::latest() + 1);
}

void TestMigrations::anOldBackupIsBroughtInAtTheLatestVersion()
{
    TestHome home;
    const QString backup = home.file(QStringLiteral("old.mdbB"));
    // The backup has the first layout, with no indexes and no stamp; copySubjects has to bring it
    // to the latest version in target.
    QVERIFY(run(backup, firstSubjectTables() + SubjectRows));
    const QString target = home.file(QStringLiteral("brought-in.mdb"));
    QCOMPARE(StoreWords::told(SchemaCopy::copySubjects(backup, target)), QString());
    QCOMPARE(userVersion(target), Migrations::latest());
    ScopedConnection copy(target, Database::Access::ReadOnly);
    // The copy's tables must match today's subject schema as described by Schema.
    QVERIFY(SchemaCopy::matches(copy.db(), Schema::subjectTables()));
    QCOMPARE(values(copy.db(), QStringLiteral("SELECT ID, Code FROM IDE ORDER BY ID")),
             (QStringList{"1|M1", "2|M2"}));
}

void TestMigrations::theListMakesTodaysTables_data()
{
    QTest::addColumn<int>("store");
    QTest::newRow("subject file") << int(Migrations::Store::SubjectFile);
    QTest::newRow("settings file") << int(Migrations::Store::SettingsFile);
}

void TestMigrations::theListMakesTodaysTables()
{
    QFETCH(int, store);
    const auto which = Migrations::Store(store);
    const QList<TableSchema> tables = which == Migrations::Store::SubjectFile
                                          ? Schema::subjectTables()
                                          : Schema::settingsTables();
    // Two empty databases in memory: one is built by running the whole list from version 0, the
    // other from the statements Schema derives from its table descriptions.
    ScopedConnection listed(QStringLiteral(":memory:"), Database::Access::ReadWrite);
    ScopedConnection described(QStringLiteral(":memory:"), Database::Access::ReadWrite);
    QString error;
    QVERIFY2(Migrations::upgradeFile(listed.db(), which, 0, &error), qPrintable(error));
    QSqlQuery query(described.db());
    for (const QString& statement :
         Schema::createStatements(tables) + Schema::indexStatements(tables))
        QVERIFY2(query.exec(statement), qPrintable(query.lastError().text()));
    // Every table as the schema describes it, word for word; the list's own indexes and views
    // (the view Administration) beside them.
    const QString objects =
        QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type = 'table' "
                       "ORDER BY type, name");
    // The tables must agree word for word, their stored SQL included.
    QCOMPARE(values(listed.db(), objects), values(described.db(), objects));
    const QString others =
        QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE type <> 'table' "
                       "ORDER BY type, name");
    // Every index the schema describes must also be in the listed database; that database may hold
    // more, such as the view Administration.
    const QStringList listedOthers = values(listed.db(), others);
    for (const QString& object : values(described.db(), others))
        QVERIFY2(listedOthers.contains(object), qPrintable(object));
    QCOMPARE(Migrations::fileVersion(listed.db(), which), Migrations::latest());
    QCOMPARE(Migrations::fileVersion(described.db(), which), Migrations::latest());
}

// A subject file of the layout before the scales' tables (version 5) with administrations whose
// IDs have gaps, answers missing, empty and unusual, and a subject with two.
QStringList beforeScaleTables()
{
    QStringList statements;
    // The first five steps give the layout of version 5, and the stamp at the end records that
    // number.
    for (int step = 0; step < 5; ++step)
        statements << Migrations::statements(Migrations::steps()[step],
                                             Migrations::Store::SubjectFile);
    QStringList columns;
    for (int item = 1; item <= 15; ++item)
        columns << QStringLiteral("[%1]").arg(item);
    const QString insert = QStringLiteral("INSERT INTO Administration (ID, Code, Number, "
                                          "AdministeredAt, %1) VALUES ")
                               .arg(columns.join(QStringLiteral(", ")));
    // IDs 3, 9 and 12 leave gaps; row 9 holds '' at item 2, ' 1' at 3, 'x' at 4, '0' at 5 and 15,
    // and NULL in between; row 12 has no answers; M1 has administrations 1 and 2.
    statements << SubjectRows
               << insert + QStringLiteral(
                               "(3, 'M1', 1, '2025-01-10T10:00:00+03:30', '1', NULL, '0', '0', "
                               "'1', '1', '0', '0', '1', '1', '0', '0', '1', '1', '0'), "
                               "(9, 'M1', 2, '2026-12-11T14:56:29+03:30', '1', '', ' 1', 'x', "
                               "'0', NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, '0'), "
                               "(12, 'M2', 1, '2026-01-05T08:00:00+03:30', NULL, NULL, NULL, "
                               "NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "
                               "NULL)")
               << QStringLiteral("PRAGMA user_version = 5");
    return statements;
}

// The rows of the table (or view) Administration.
QStringList administrationRows(QSqlDatabase db)
{
    // Reads ID, Code, Number, AdministeredAt and the fifteen items, which works the same whether
    // Administration is a table or the view.
    QStringList columns{QStringLiteral("ID"), QStringLiteral("Code"), QStringLiteral("Number"),
                        QStringLiteral("AdministeredAt")};
    for (int item = 1; item <= 15; ++item)
        columns << QStringLiteral("[%1]").arg(item);
    return values(db, QStringLiteral("SELECT %1 FROM Administration ORDER BY ID")
                          .arg(columns.join(QStringLiteral(", "))));
}

void TestMigrations::administrationsMoveIntoTheScaleTables_data()
{
    QTest::addColumn<bool>("copied");
    QTest::newRow("opened in place") << false;
    QTest::newRow("an old backup brought in") << true;
}

void TestMigrations::administrationsMoveIntoTheScaleTables()
{
    QFETCH(bool, copied);
    TestHome home;
    QVERIFY(QDir().mkpath(QStringLiteral("DBM")));
    // The old file is made beside DBM and then either copied byte for byte onto the live path or
    // brought in through SchemaCopy.
    const QString old = QDir::current().absoluteFilePath(QStringLiteral("old.mdb"));
    QVERIFY(run(old, beforeScaleTables()));
    QStringList before;
    {
        ScopedConnection file(old, Database::Access::ReadOnly);
        before = administrationRows(file.db());
    }
    QCOMPARE(before.size(), 3);
    const QString live = Database::absolutePath(Database::File::Subjects);
    if (copied)
        QCOMPARE(StoreWords::told(SchemaCopy::copySubjects(old, live)), QString());
    else
        QVERIFY(QFile::copy(old, live));
    QSqlDatabase subjects = Database::connection(Database::File::Subjects);
    // If the connection did not open, the message shows Database's last error for the subject
    // file.
    QVERIFY2(subjects.isOpen(),
             qPrintable(StoreWords::told(Database::lastError(Database::File::Subjects))));
    QCOMPARE(Migrations::fileVersion(subjects, Migrations::Store::SubjectFile),
             Migrations::latest());
    // The view reads back the same rows, and the tables hold them under the same IDs (an old
    // backup's IDs are its own as well), as the built-in scale's, one answer row per value
    // stored (an empty text kept as it was, none for NULL).
    QCOMPARE(administrationRows(subjects), before);
    // The IDs are kept as they were, each row is attributed to scale gds15 version 1, the checksum
    // stays empty and the numbers stay 1, 2, 1.
    QCOMPARE(values(subjects, QStringLiteral("SELECT ID, Code, Scale, Version, Checksum, Number "
                                             "FROM ScaleAdministration ORDER BY ID")),
             (QStringList{"3|M1|gds15|1||1", "9|M1|gds15|1||2", "12|M2|gds15|1||1"}));
    // Row 9's answers in ID order: the empty text and the leading space are kept as stored, and
    // items 6 to 14, which were NULL, get no row.
    QCOMPARE(values(subjects, QStringLiteral("SELECT group_concat(Item || '=' || Value, ' ') FROM "
                                             "(SELECT Item, Value FROM ScaleAnswer WHERE "
                                             "Administration = 9 ORDER BY ID)")),
             QStringList{"1=1 2= 3= 1 4=x 5=0 15=0"});
    // Row 3 has 14 values that are not NULL (only item 2 is NULL), row 9 has 6 and row 12 has
    // none: 14 + 6 + 0 = 20.
    QCOMPARE(values(subjects, QStringLiteral("SELECT count(*) FROM ScaleAnswer")),
             QStringList{"20"});
    // After the move, Administration is no longer a table but a view over the new tables.
    QCOMPARE(values(subjects, QStringLiteral("SELECT type FROM sqlite_master WHERE name = "
                                             "'Administration'")),
             QStringList{"view"});
    // A new administration continues the numbering of the IDs.
    QCOMPARE(values(subjects, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = "
                                             "'ScaleAdministration'")),
             QStringList{"12"});
}

QTEST_MAIN(TestMigrations)
#include "tst_migrations.moc"
