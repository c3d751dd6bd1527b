// A clinic chain losing its primary server: a primary and a standby on the loopback (the standby
// made with pg_basebackup, streaming, each commit confirmed only once the standby holds it), a
// workstation naming both on its server panel. The primary's processes are killed, the standby is
// promoted, and the same workstation, untouched, goes on saving on it; every save it confirmed
// before the loss is there.

#include "app/Frm1.h"
#include "data/Database.h"
#include "data/ProgramPaths.h"
#include "support/OwnCluster.h"
#include "support/RegistryCheck.h"
#include "support/ScreenDriver.h"
#include "support/TestSupport.h"
#include "ui/StoreWords.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>

#include <QtTest>

class TestFailover : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void cleanupTestCase();
    void confirmedSavesSurviveAndTheWorkstationCarriesOn();

  private:
    std::unique_ptr<OwnCluster> primary_;
    std::unique_ptr<OwnCluster> standby_;
};

namespace {

void click(QWidget& window, const char* name)
{
    auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
    QVERIFY2(button && button->isVisible(), name);
    QTest::mouseClick(button, Qt::LeftButton);
}

QLineEdit* box(Frm1& window, const char* name)
{
    return window.findChild<QLineEdit*>(QString::fromLatin1(name));
}

QString panelResult(Frm1& window)
{
    return window.findChild<QLabel*>(QStringLiteral("ServerResult"))->text();
}

// The socket folder of the server the workstation's connection reached.
QString reachedServer()
{
    QSqlQuery where(Database::connection(Database::File::Subjects));
    return where.exec(QStringLiteral("SELECT current_setting('unix_socket_directories')")) &&
                   where.next()
               ? where.value(0).toString()
               : QString();
}

} // namespace

void TestFailover::initTestCase()
{
    if (!TestServerDatabase::wanted())
        QSKIP("runs with the server tests only (the _server entry of this test)");
    primary_ = std::make_unique<OwnCluster>();
    QVERIFY(primary_->started());
    standby_ = OwnCluster::standbyOf(*primary_);
    QVERIFY(standby_->started());
}

void TestFailover::cleanupTestCase()
{
    standby_.reset();
    primary_.reset();
}

void TestFailover::confirmedSavesSurviveAndTheWorkstationCarriesOn()
{
    TestHome home; // its database, made on the primary, is on the standby too
    ServerStore::Address chosen;
    Failure problem;
    QVERIFY2(ServerStore::parse(qEnvironmentVariable(ServerStore::Variable), &chosen, &problem),
             qPrintable(StoreWords::told(problem)));
    const QString primary = primary_->overSocket(chosen.database).host;
    const QString standby = standby_->overSocket(chosen.database).host;
    qputenv(ServerStore::Variable, QByteArray()); // the workstation's own choice counts
    Database::closeAll();

    // The workstation names both servers on its panel, the standby first: of the two, the one
    // that takes writes is used.
    Frm1 window;
    window.show();
    click(window, "Command9");
    click(window, "ServerPanelButton");
    const QString both = standby + QLatin1Char(',') + primary;
    box(window, "ServerHost")->setText(both);
    box(window, "ServerDatabase")->setText(chosen.database);
    box(window, "ServerUser")->setText(chosen.user);
    click(window, "ServerUse");
    QVERIFY2(Database::isServer(Database::File::Subjects), qPrintable(panelResult(window)));
    QVERIFY2(panelResult(window).contains(both), qPrintable(panelResult(window)));
    QFile choice(ProgramPaths::absolute(ServerStore::choiceFile()));
    QVERIFY(choice.open(QIODevice::ReadOnly));
    QVERIFY2(choice.readAll().contains("target_session_attrs=read-write"),
             qPrintable(choice.fileName()));
    click(window, "ServerClose");
    QCOMPARE(reachedServer(), primary);

    // Saves confirmed on the screens while the primary serves.
    const QString answers = QStringLiteral("100110011001100");
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("P1")}));
    QVERIFY(ScreenDriver::answerTest(window, QStringLiteral("P1"), answers));
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("P2")}));

    // The primary is lost; the standby takes its place.
    QVERIFY(primary_->run("kill"));
    QVERIFY(standby_->run("promote"));

    // The same workstation, its choice untouched, saves on the promoted standby.
    QVERIFY(ScreenDriver::answerTest(window, QStringLiteral("P2"), answers));
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("S1")}));
    QVERIFY(ScreenDriver::answerTest(window, QStringLiteral("S1"), answers));
    QCOMPARE(reachedServer(), standby);

    QSqlDatabase db = Database::connection(Database::File::Subjects);
    for (const char* code : {"P1", "P2", "S1"})
        QCOMPARE(RegistryCheck::administeredAnswers(db, QString::fromLatin1(code), 1), answers);
    const QStringList faults =
        RegistryCheck::partialSubjects(db) + RegistryCheck::inconsistentAdministrations(db);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), 3);
}

QTEST_MAIN(TestFailover)
#include "tst_failover.moc"
