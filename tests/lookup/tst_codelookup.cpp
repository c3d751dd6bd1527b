#include "app/Frm1.h"
#include "data/AuditTrail.h"
#include "scoring/FrmkLID.h"
#include "support/TestSupport.h"
#include "testscreen/FrmTest.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

const QString noSuchSubject = QStringLiteral("فردي با اين مشخصات وجود ندارد");

QString nameOf(qsizetype subject)
{
    return QStringLiteral("نام%1").arg(subject);
}

QString boxText(QWidget& screen, const char* name)
{
    return screen.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
}

void click(QWidget& screen, const char* name)
{
    screen.findChild<QAbstractButton*>(QString::fromLatin1(name))->click();
}

} // namespace

// The operator types a subject's code wherever a subject is looked up (Run test, the scoring
// search, and from there the history); digits of any script name the same subject, and where
// the registry holds two spellings of one code the exact one is found.
class TestCodeLookUp : public QObject
{
    Q_OBJECT

  private slots:
    void lookUps_data();
    void lookUps();

  private:
    static void enrolAll(const QStringList& codes);
    static void runTest(Frm1& window, const QStringList& codes, const QString& typed, int found);
    static void score(const QStringList& codes, const QString& typed, int found);
};

// The codes enrolled in order (subject i has the first name nameOf(i)), the code typed, and the
// subject found (-1: none).
void TestCodeLookUp::lookUps_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("found");
    QTest::newRow("Persian typed, ASCII stored")
        << QStringList{"206"} << QStringLiteral("۲۰۶") << 0;
    QTest::newRow("ASCII typed, Persian stored")
        << QStringList{QStringLiteral("۲۰۶")} << "206" << 0;
    QTest::newRow("Arabic-Indic typed, Persian stored")
        << QStringList{QStringLiteral("۲۰۶")} << QStringLiteral("٢٠٦") << 0;
    QTest::newRow("mixed typed, ASCII stored") << QStringList{"206"} << QStringLiteral("۲0۶") << 0;
    QTest::newRow("letters and a quote kept")
        << QStringList{QStringLiteral("O'Hara-۱۲")} << "O'Hara-12" << 0;
    QTest::newRow("two spellings stored, ASCII typed")
        << QStringList{QStringLiteral("۲۰۶"), "206"} << "206" << 1;
    QTest::newRow("two spellings stored, Persian typed")
        << QStringList{"206", QStringLiteral("۲۰۶")} << QStringLiteral("۲۰۶") << 1;
    QTest::newRow("two spellings stored, a third typed: the first enrolled")
        << QStringList{QStringLiteral("۲۰۶"), "206"} << QStringLiteral("٢٠٦") << 0;
    QTest::newRow("other digits") << QStringList{"206"} << QStringLiteral("۲۰۷") << -1;
}

void TestCodeLookUp::lookUps()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, typed);
    QFETCH(int, found);
    TestHome home;
    enrolAll(codes);
    Frm1 window;
    window.show();
    runTest(window, codes, typed, found);
    score(codes, typed, found);
}

void TestCodeLookUp::enrolAll(const QStringList& codes)
{
    for (qsizetype i = 0; i < codes.size(); ++i)
        Fixture::enrol(
            {.code = codes[i], .firstName = nameOf(i), .answers = QString(15, QLatin1Char('0'))});
}

// Run test: the found subject's panel, and the answer reaches that subject's row only.
void TestCodeLookUp::runTest(Frm1& window, const QStringList& codes, const QString& typed,
                             int found)
{
    ModalDriver driver;
    driver.input(typed);
    if (found < 0) {
        driver.notice();
    } else {
        driver.then([&](QWidget* modal) {
            auto* screen = qobject_cast<FrmTest*>(modal);
            QVERIFY(screen);
            click(*screen, "Command1");
            QCOMPARE(boxText(*screen, "Text1"), codes[found]);
            QCOMPARE(boxText(*screen, "Text3"), nameOf(found));
            click(*screen, "Option1");
            click(*screen, "Command5");
        });
    }
    click(window, "Command2");
    QVERIFY(driver.done());
    if (found < 0)
        QCOMPARE(driver.texts(), QStringList{noSuchSubject});
    for (qsizetype i = 0; i < codes.size(); ++i)
        QCOMPARE(Fixture::answerOf(codes[i], 1), QString(i == found ? "1" : "0"));
}

// The scoring search: the found subject's details and score; its history from there.
void TestCodeLookUp::score(const QStringList& codes, const QString& typed, int found)
{
    FrmkLID scoring;
    scoring.show();
    ModalDriver search;
    search.input(typed);
    if (found < 0)
        search.notice();
    click(scoring, "Command1");
    QVERIFY(search.done());
    if (found < 0) {
        QCOMPARE(search.texts(), QStringList{noSuchSubject});
        return;
    }
    QCOMPARE(boxText(scoring, "Text15"), codes[found]);
    QCOMPARE(boxText(scoring, "Text3(3)"), nameOf(found));
    for (qsizetype i = 0; i < codes.size(); ++i) {
        const QString score =
            Fixture::columnOf(QStringLiteral("Print1"), codes[i], QStringLiteral("Score"));
        QVERIFY2(score.isEmpty() == (i != found), qPrintable(codes[i] + ": " + score));
    }
    QString seen;
    ModalDriver history;
    history.then([&seen](QWidget* shown) {
        seen = shown->findChild<QLabel*>(QStringLiteral("HistorySubject"))->text();
        shown->close();
    });
    click(scoring, "CmdHistory");
    QVERIFY(history.done());
    QVERIFY2(seen.contains(codes[found]) && seen.contains(nameOf(found)), qPrintable(seen));
    // The scoring is in the found subject's trail, under the code as stored.
    const QList<AuditTrail::Entry> trail = AuditTrail::entries(codes[found]);
    QVERIFY(std::any_of(trail.cbegin(), trail.cend(), [](const AuditTrail::Entry& entry) {
        return entry.action == AuditTrail::Action::Scoring;
    }));
    if (!codes.contains(typed))
        QVERIFY(AuditTrail::entries(typed).isEmpty());
}

QTEST_MAIN(TestCodeLookUp)
#include "tst_codelookup.moc"
