// Every file the program puts in place (databases it creates, backups, the restored database
// and its safety copy, reports) is flushed under its temporary name, renamed over the target,
// and the folder is flushed after the rename.

#include "backup/CopyFileInBlocks.h"
#include "backup/SubjectRestore.h"
#include "data/Database.h"
#include "data/DurableFile.h"
#include "report/ReportDestination.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QDir>
#include <QPainter>
#include <QtTest>

// Runs each action that places a file while DurableFile's trace records every step as text, then
// checks each target against that trace with missingStep.
class TestDurableFile : public QObject
{
    Q_OBJECT

  private slots:
    // Clears the trace after every test so that no later write appends to a list belonging to a
    // finished test.
    void cleanup() { DurableFile::setTrace({}); }
    void everyPlacedFileIsDurable_data();
    void everyPlacedFileIsDurable();

  private:
    // What was missing for target to be put in place durably; empty when nothing was.
    static QString missingStep(const QStringList& steps, const QString& target)
    {
        // Steps have the forms "rename <temporary> <target>", "flush <path>" and "folder <path>";
        // matching the end against a space plus target finds the rename onto target.
        const QString renamed = QStringLiteral(" ") + target;
        const qsizetype rename = [&] {
            for (qsizetype i = 0; i < steps.size(); ++i) {
                if (steps[i].startsWith(QLatin1String("rename ")) && steps[i].endsWith(renamed))
                    return i;
            }
            return qsizetype(-1);
        }();
        if (rename < 0)
            return QStringLiteral("no rename onto ") + target;
        // Cuts the temporary name out of the rename step: for "rename /h/x.tmp /h/x.mdb" (24
        // characters) and renamed " /h/x.mdb" (9), mid(7, 24 - 7 - 9 = 8) gives "/h/x.tmp".
        const QString temporary = steps[rename].mid(7, steps[rename].size() - 7 - renamed.size());
        // The flush must happen before the rename, so only the steps before the rename's index are
        // searched.
        if (!steps.mid(0, rename).contains(QStringLiteral("flush ") + temporary))
            return QStringLiteral("no flush of ") + temporary;
        // The folder flush must come at or after the rename, so only the steps from its index
        // onward are searched.
        if (!steps.mid(rename).contains(QStringLiteral("folder ") +
                                        QFileInfo(target).absolutePath()))
            return QStringLiteral("no folder flush after ") + target;
        return {};
    }
};

void TestDurableFile::everyPlacedFileIsDurable_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("databases created") << "create";
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore and safety copy") << "restore";
    QTest::newRow("report") << "report";
}

void TestDurableFile::everyPlacedFileIsDurable()
{
    QFETCH(QString, action);
    TestHome home;
    const QString live = Database::absolutePath(Database::File::Subjects);
    QStringList targets;
    QStringList steps;
    // The other actions need an existing subject file that holds a row, with every connection
    // closed before the action runs.
    if (action != QLatin1String("create")) {
        Fixture::enrol({.code = QStringLiteral("D1")});
        Database::closeAll();
    }
    // The trace is set only after the setup, so the steps of creating the fixture files are not
    // recorded.
    DurableFile::setTrace([&steps](const QString& step) { steps << step; });
    if (action == QLatin1String("create")) {
        // In a fresh home, verify creates both the settings file and the subject file, and both
        // are checked.
        QCOMPARE(StoreWords::told(Database::verify()), QString());
        targets << Database::absolutePath(Database::File::Settings) << live;
    } else if (action == QLatin1String("backup")) {
        const QString target = home.file(QStringLiteral("out.mdbB"));
        QCOMPARE(CopyFileInBlocks(live, target), 1);
        targets << target;
    } else if (action == QLatin1String("restore")) {
        const QString backup = home.file(QStringLiteral("in.mdbB"));
        QVERIFY(QFile::copy(live, backup));
        QVERIFY(SubjectRestore::place(backup, QDateTime::currentDateTime()).placed);
        const QDir back(home.file(QStringLiteral("Back")));
        // A restore puts the backup over the live file and leaves a safety copy, taken here as the
        // first file in Back.
        targets << live << back.filePath(back.entryList(QDir::Files).value(0));
    } else {
        ReportDestination destination;
        QPainter painter;
        QVERIFY(destination.begin(painter));
        painter.drawText(QPointF(100, 100), QStringLiteral("GDS"));
        QVERIFY(destination.finish(painter));
        targets << destination.pdfPath();
    }
    DurableFile::setTrace({});
    for (const QString& target : targets) {
        QVERIFY(QFileInfo::exists(target));
        // The absolute form of the path is used so that it matches the form in which the trace
        // names files.
        QCOMPARE(missingStep(steps, QFileInfo(target).absoluteFilePath()), QString());
    }
}

QTEST_MAIN(TestDurableFile)
#include "tst_durablefile.moc"
