// The network between a workstation and its server cut while the connection is open: the test
// runs in a network namespace of its own whose only interface is the loopback, with the server
// listening on 127.0.0.1 there; taking the loopback down cuts the open connection for real
// (nothing reaches the other side, nothing says the connection ended). Where such a namespace
// cannot be made (no CAP_SYS_ADMIN, no `ip`), the test is skipped with the reason.

#include "app/Frm1.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "support/LockHolder.h"
#include "support/OwnCluster.h"
#include "support/RegistryCheck.h"
#include "support/ScreenDriver.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sched.h>

class TestNetworkCut : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void aSaveOnTheTestScreenDuringACut();
    void anEnrolmentDuringACut();
    void aCutInTheMiddleOfASaveLeavesNoLockBehind();

  private:
    std::unique_ptr<OwnCluster> cluster_;
};

namespace {

// Any port will do: nothing else listens in the namespace.
constexpr int Port = 5432;

// How long one user action may take to be refused while the network is cut: the workstation
// gives up on a silent connection after 15 s (tcp_user_timeout) and does not try to connect
// anew within the same action (which would add up to 5 s each time).
constexpr qint64 RefusalBoundMs = 20000;

// Sets the loopback up or down in the test's namespace; true when done.
bool loopback(const char* state)
{
    QProcess ip;
    ip.setProcessChannelMode(QProcess::ForwardedChannels);
    ip.start(QStringLiteral("ip"), {"link", "set", "lo", QString::fromLatin1(state)});
    return ip.waitForFinished(10000) && ip.exitStatus() == QProcess::NormalExit &&
           ip.exitCode() == 0;
}

// Brings the network back when it goes, whatever failed before: the test database is dropped
// over it afterwards.
struct NetworkBack
{
    NetworkBack() = default;
    NetworkBack(const NetworkBack&) = delete;
    NetworkBack& operator=(const NetworkBack&) = delete;
    ~NetworkBack() { loopback("up"); }
};

// Runs action with a driver that reads and accepts every box shown meanwhile; their texts, and
// how long the action took.
QStringList boxesOf(const std::function<void()>& action, qint64* elapsedMs)
{
    ModalDriver driver;
    for (int i = 0; i < 4; ++i)
        driver.box();
    QElapsedTimer clock;
    clock.start();
    action();
    *elapsedMs = clock.elapsed();
    return driver.texts();
}

void checkRegistry(int subjects)
{
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    const QStringList faults =
        RegistryCheck::partialSubjects(db) + RegistryCheck::inconsistentAdministrations(db);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), subjects);
}

// One refusal, told in Persian: what did not happen and that nothing was half-written.
void checkRefusal(const QStringList& boxes, qint64 elapsedMs)
{
    qInfo("refused after %lld ms with %lld box(es)", elapsedMs, qint64(boxes.size()));
    QVERIFY2(boxes.size() == 1, qPrintable(boxes.join(QStringLiteral("\n----\n"))));
    QVERIFY2(boxes.first().contains(QStringLiteral("نشد")), qPrintable(boxes.first()));
    QVERIFY2(boxes.first().contains(QStringLiteral("نیمه‌کاره")),
             qPrintable(boxes.first()));
    QVERIFY2(elapsedMs < RefusalBoundMs, qPrintable(QString::number(elapsedMs)));
}

// Whether a transaction of this program is left open on the server (over the cluster's socket).
int workstationTransactionsOpen(const ServerStore::Address& address)
{
    ServerStore::Connection connection(address);
    QSqlQuery query(connection.db());
    return query.exec(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE "
                                     "application_name = 'senvora' AND state LIKE "
                                     "'idle in transaction%'")) &&
                   query.next()
               ? query.value(0).toInt()
               : -1;
}

} // namespace

void TestNetworkCut::initTestCase()
{
    if (!TestServerDatabase::wanted())
        QSKIP("runs with the server tests only (the _server entry of this test)");
    if (unshare(CLONE_NEWNET) != 0)
        QSKIP(qPrintable(QStringLiteral("no network namespace of the test's own can be made "
                                        "here (unshare: %1); a network cut is not tried")
                             .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    if (!loopback("up"))
        QSKIP("the loopback of the test's network namespace does not come up (`ip link`)");
    cluster_ = std::make_unique<OwnCluster>(Port);
    QVERIFY(cluster_->started());
}

// The network goes while the operator answers: Save is refused once, in Persian, after a
// bounded wait, and the screen stays open with the answers; once the network is back, the same
// Save stores them, and nothing of the refused attempt is left in the registry.
void TestNetworkCut::aSaveOnTheTestScreenDuringACut()
{
    TestHome home;
    NetworkBack back;
    Frm1 window;
    window.show();
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("C1")}));
    const QString answers = QStringLiteral("110011001100110");
    QStringList refusal;
    qint64 elapsedMs = 0;
    bool openAfterRefusal = false;
    bool savedAfterwards = false;
    ModalDriver driver;
    driver.input(QStringLiteral("C1")).then([&](QWidget* screen) {
        auto click = [screen](const char* name) {
            screen->findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
        };
        ScreenDriver::answerItems(screen, answers);
        if (!loopback("down"))
            return;
        refusal = boxesOf([&] { click("Command5"); }, &elapsedMs);
        openAfterRefusal = screen->isVisible();
        if (!loopback("up"))
            return;
        click("Command5");
        savedAfterwards = !screen->isVisible();
    });
    window.findChild<QAbstractButton*>(QStringLiteral("Command2"))->click();
    QVERIFY(driver.done());
    checkRefusal(refusal, elapsedMs);
    QVERIFY(openAfterRefusal);
    QVERIFY(savedAfterwards);
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QCOMPARE(RegistryCheck::administeredAnswers(db, QStringLiteral("C1"), 1), answers);
    checkRegistry(1);
}

// The network goes while the operator fills in the enrolment panel: Save is refused once, in
// Persian, after a bounded wait, and leaves no trace of the subject; once the network is back the
// panel enrols it, and the subject enrolled and tested before is there as it was.
void TestNetworkCut::anEnrolmentDuringACut()
{
    TestHome home;
    NetworkBack back;
    Frm1 window;
    window.show();
    const QString answers = QStringLiteral("101010101010101");
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("E1")}));
    QVERIFY(ScreenDriver::answerTest(window, QStringLiteral("E1"), answers));
    QWidget* panel = ScreenDriver::fillEnrolment(window, {.code = QStringLiteral("E2")});
    QVERIFY(loopback("down"));
    qint64 elapsedMs = 0;
    const QStringList refusal =
        boxesOf([&] { panel->findChild<QAbstractButton*>(QStringLiteral("Command8"))->click(); },
                &elapsedMs);
    QVERIFY(loopback("up"));
    QVERIFY(panel->isVisible());
    checkRefusal(refusal, elapsedMs);
    checkRegistry(1);
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("E2")}));
    QVERIFY(ScreenDriver::answerTest(window, QStringLiteral("E2"), answers));
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QCOMPARE(RegistryCheck::administeredAnswers(db, QStringLiteral("E1"), 1), answers);
    QCOMPARE(RegistryCheck::administeredAnswers(db, QStringLiteral("E2"), 1), answers);
    checkRegistry(2);
}

// The network goes after the server has done most of a save and before the workstation could
// commit it: the save is refused once, after the bounded wait; the server, hearing nothing more
// from the workstation, rolls its transaction back and frees the code it held (instead of keeping
// it, and every other workstation from enrolling it, for many minutes); once the network is back
// the same panel saves the subject.
void TestNetworkCut::aCutInTheMiddleOfASaveLeavesNoLockBehind()
{
    TestHome home;
    NetworkBack back;
    Frm1 window;
    window.show();
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("M1")}));
    QSqlQuery name(Database::connection(Database::File::Subjects));
    QVERIFY(name.exec(QStringLiteral("SELECT current_database()")) && name.next());
    const ServerStore::Address socket = cluster_->overSocket(name.value(0).toString());
    QWidget* panel = ScreenDriver::fillEnrolment(window, {.code = QStringLiteral("M2")});
    qint64 elapsedMs = 0;
    QStringList refusal;
    {
        // The audit trail is written last: the subject's rows are in the server's transaction.
        LockHolder cut(socket, TableName::AuditTrail,
                       [](QSqlDatabase&) { return loopback("down"); });
        QTRY_VERIFY(cut.locked());
        refusal = boxesOf(
            [&] { panel->findChild<QAbstractButton*>(QStringLiteral("Command8"))->click(); },
            &elapsedMs);
        QVERIFY(cut.done());
    }
    QTRY_COMPARE_WITH_TIMEOUT(workstationTransactionsOpen(socket), 0, 15000);
    QVERIFY(loopback("up"));
    checkRefusal(refusal, elapsedMs);
    QVERIFY(panel->isVisible());
    checkRegistry(1);
    panel->findChild<QAbstractButton*>(QStringLiteral("Command8"))->click();
    QVERIFY(!panel->isVisible());
    checkRegistry(2);
}

QTEST_MAIN(TestNetworkCut)
#include "tst_networkcut.moc"
