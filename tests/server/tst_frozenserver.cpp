// The server's processes stopped where they are (SIGSTOP, as a paused virtual machine or a
// debugger leaves them): the connection stays open and nothing answers. The window keeps
// repainting meanwhile, the action is refused within 20 s with the Persian message of a failed
// action, nothing is half-written, and once the server runs again the next action works.

#include "app/Frm1.h"
#include "data/Database.h"
#include "lookup/FrmCode.h"
#include "lookup/SubjectModels.h"
#include "support/OwnCluster.h"
#include "support/RegistryCheck.h"
#include "support/ScreenDriver.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

#include <QtTest>

class TestFrozenServer : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase();
    void aSaveOnTheTestScreen();
    void aSearchOnTheScoringScreen();
    void theCodeFinderGridReadingItsNextPage();

  private:
    std::unique_ptr<OwnCluster> cluster_;
};

namespace {

// How long an action may take to be refused while the server is frozen.
constexpr qint64 RefusalBoundMs = 20000;
// The longest the window may go without painting.
constexpr qint64 LongestGapMs = 1000;

// What happened while an action ran on a frozen server.
struct Frozen
{
    QStringList boxes;
    qint64 elapsedMs = 0;
    qint64 longestGapMs = 0; // between two paints of the window
};

// Keeps a window painting, as an animation or a window uncovered does: each paint asks for the
// next one; the longest time between two paints.
class Repaints : public QObject
{
  public:
    explicit Repaints(QWidget* window) : window_(window)
    {
        window_->installEventFilter(this);
        clock_.start();
        window_->update();
    }
    qint64 longestGapMs() const { return std::max(longestGapMs_, clock_.elapsed() - lastMs_); }

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            longestGapMs_ = std::max(longestGapMs_, clock_.elapsed() - lastMs_);
            lastMs_ = clock_.elapsed();
            QMetaObject::invokeMethod(
                window_, [window = window_] { window->update(); }, Qt::QueuedConnection);
        }
        return false;
    }

  private:
    QPointer<QWidget> window_;
    QElapsedTimer clock_;
    qint64 lastMs_ = 0;
    qint64 longestGapMs_ = 0;
};

// Lets the server run again when it goes, whatever failed before.
class Thaw
{
  public:
    explicit Thaw(OwnCluster& cluster) : cluster_(cluster) {}
    Thaw(const Thaw&) = delete;
    Thaw& operator=(const Thaw&) = delete;
    ~Thaw() { cluster_.run("thaw"); }

  private:
    OwnCluster& cluster_;
};

// Freezes the server, runs action with a driver that answers prompts (inputs, in order) and then
// accepts every box shown, window repainting; the server runs again afterwards.
Frozen whileFrozen(OwnCluster& cluster, QWidget* window, const std::function<void()>& action,
                   const QStringList& inputs = {})
{
    Frozen frozen;
    ModalDriver driver;
    for (const QString& input : inputs)
        driver.input(input);
    for (int i = 0; i < 4; ++i)
        driver.box();
    Thaw thaw(cluster);
    if (!cluster.run("freeze"))
        return frozen;
    QElapsedTimer clock;
    clock.start();
    {
        Repaints repaints(window);
        action();
        frozen.longestGapMs = repaints.longestGapMs();
    }
    frozen.elapsedMs = clock.elapsed();
    frozen.boxes = driver.texts();
    return frozen;
}

// One refusal, told in Persian, within the bound, the window's loop turning meanwhile.
void checkRefusal(const Frozen& frozen)
{
    qInfo("refused after %lld ms with %lld box(es); the window painted at least every %lld ms",
          frozen.elapsedMs, qint64(frozen.boxes.size()), frozen.longestGapMs);
    QVERIFY2(frozen.boxes.size() == 1, qPrintable(frozen.boxes.join(QStringLiteral("\n----\n"))));
    QVERIFY2(frozen.boxes.first().contains(QStringLiteral("نشد")),
             qPrintable(frozen.boxes.first()));
    QVERIFY2(frozen.boxes.first().contains(QStringLiteral("نیمه‌کاره")),
             qPrintable(frozen.boxes.first()));
    QVERIFY2(frozen.elapsedMs < RefusalBoundMs, qPrintable(QString::number(frozen.elapsedMs)));
    QVERIFY2(frozen.longestGapMs < LongestGapMs, qPrintable(QString::number(frozen.longestGapMs)));
}

void checkRegistry(int subjects)
{
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    const QStringList faults =
        RegistryCheck::partialSubjects(db) + RegistryCheck::inconsistentAdministrations(db);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), subjects);
}

void click(QWidget* screen, const char* name)
{
    screen->findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
}

} // namespace

void TestFrozenServer::initTestCase()
{
    if (!TestServerDatabase::wanted())
        QSKIP("runs with the server tests only (the _server entry of this test)");
    cluster_ = std::make_unique<OwnCluster>();
    QVERIFY(cluster_->started());
}

// The server freezes while the operator answers: Save is refused once and the screen stays open
// with the answers; once the server runs again, the same Save stores them, and nothing of the
// refused attempt is in the registry.
void TestFrozenServer::aSaveOnTheTestScreen()
{
    TestHome home;
    Frm1 window;
    window.show();
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("C1")}));
    const QString answers = QStringLiteral("110011001100110");
    Frozen refusal;
    bool openAfterRefusal = false;
    bool savedAfterwards = false;
    ModalDriver driver;
    driver.input(QStringLiteral("C1")).then([&](QWidget* screen) {
        ScreenDriver::answerItems(screen, answers);
        refusal = whileFrozen(*cluster_, screen, [&] { click(screen, "Command5"); });
        openAfterRefusal = screen->isVisible();
        click(screen, "Command5");
        savedAfterwards = !screen->isVisible();
    });
    click(&window, "Command2");
    QVERIFY(driver.done());
    checkRefusal(refusal);
    QVERIFY(openAfterRefusal);
    QVERIFY(savedAfterwards);
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    QCOMPARE(RegistryCheck::administeredAnswers(db, QStringLiteral("C1"), 1), answers);
    checkRegistry(1);
}

// The server freezes while the scoring screen is open: the search is refused once; once the
// server runs again, the same search finds the subject and shows its score.
void TestFrozenServer::aSearchOnTheScoringScreen()
{
    TestHome home;
    Frm1 window;
    window.show();
    QVERIFY(ScreenDriver::enrol(window, {.code = QStringLiteral("S1")}));
    QVERIFY(
        ScreenDriver::answerTest(window, QStringLiteral("S1"), QStringLiteral("111000111000111")));
    Frozen refusal;
    QString scoreAfterwards;
    ModalDriver driver;
    driver.then([&](QWidget* screen) {
        refusal = whileFrozen(*cluster_, screen, [&] { click(screen, "Command1"); },
                              {QStringLiteral("S1")});
        ModalDriver again;
        again.input(QStringLiteral("S1"));
        click(screen, "Command1");
        scoreAfterwards = screen->findChild<QLineEdit*>(QStringLiteral("Txt6"))->text();
        click(screen, "Command4");
    });
    click(&window, "Command3");
    QVERIFY(driver.done());
    checkRefusal(refusal);
    QVERIFY2(!scoreAfterwards.isEmpty(), "no score shown after the server ran again");
    checkRegistry(1);
}

// The server freezes while the code finder shows its first page: scrolling to the end of the grid
// is refused once and the grid keeps what it showed; once the server runs again, the code finder
// opens and reads its pages as it scrolls.
void TestFrozenServer::theCodeFinderGridReadingItsNextPage()
{
    TestHome home;
    {
        QSqlQuery query(Database::connection(Database::File::Subjects));
        QVERIFY(query.prepare(QStringLiteral(
            "INSERT INTO \"IDE\" (\"Code\", \"FName\", \"LName\", \"Sen\", \"Group\") "
            "SELECT 'M' || i, 'نام', 'خانواده', '70', 'A' FROM generate_series(1, ?) AS i")));
        query.addBindValue(3 * SubjectGridModel::PageRows);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    FrmCode screen;
    screen.show();
    auto* grid = screen.findChild<QTableView*>(QStringLiteral("DataGrid1"));
    QCOMPARE(grid->model()->rowCount(), SubjectGridModel::PageRows);
    const Frozen refusal = whileFrozen(*cluster_, &screen, [&] { grid->scrollToBottom(); });
    checkRefusal(refusal);
    QCOMPARE(grid->model()->rowCount(), SubjectGridModel::PageRows);
    FrmCode again;
    again.show();
    grid = again.findChild<QTableView*>(QStringLiteral("DataGrid1"));
    QTRY_VERIFY_WITH_TIMEOUT(
        (grid->scrollToBottom(), grid->model()->rowCount() == 3 * SubjectGridModel::PageRows),
        20000);
    QCOMPARE(Fixture::rowCount(QStringLiteral("IDE")), 3 * SubjectGridModel::PageRows);
}

QTEST_MAIN(TestFrozenServer)
#include "tst_frozenserver.moc"
