/*
 * Checks how DataFailure routes a failure text: report goes to the installed handler, or, while a
 * DataFailure::Collector is alive, to that collector, which keeps the first message it gets. show
 * reaches the handler even while a collector is alive, and a report made from inside the handler
 * is shown as well, not collected. init installs a handler that appends to shown_, and cleanup
 * installs the message-box handler again, so every test starts with the recording handler and ends
 * with the application's one. The other cases check the note added for a locked file, a report
 * with no handler, the box's title, icon and parent, and the layout of a server failure text.
 */
#include "data/DataFailure.h"
#include "support/TestSupport.h"
#include "ui/DataFailureBox.h"

#include <QAbstractButton>
#include <QtTest>

// How the data layer hands a failure on: to the handler the application installed, or to the
// collector of the action under way; never to a collector while a failure is being shown.
class TestDataFailure : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void reachesHandlerOrCollector();
    void busyFileIsExplained();
    void failureDuringShowingIsShownNotCollected();
    void withoutHandlerNothingBreaks();
    void installedBoxIsTheErrorBox();
    void serverFailureTellsWhatToDoBeforeTheDriversWords_data();
    void serverFailureTellsWhatToDoBeforeTheDriversWords();

  private:
    // Every text the recording handler received, in order; init clears it so each test sees only
    // its own texts.
    QStringList shown_;
};

void TestDataFailure::init()
{
    shown_.clear();
    DataFailure::setHandler([this](const QString& text) { shown_ << text; });
}

void TestDataFailure::cleanup()
{
    // Puts the application's box back as the handler, so the lambda that captures this test's list
    // is not left installed after the test function.
    DataFailureBox::install();
}

void TestDataFailure::reachesHandlerOrCollector()
{
    DataFailure::report(QStringLiteral("a"));
    QCOMPARE(shown_, QStringList{QStringLiteral("a")});
    {
        // While this collector is in scope, reports go to it and not to the handler: "b" and "c"
        // both count as failures, but only the first, "b", becomes its message, and neither
        // reaches shown_.
        DataFailure::Collector collector;
        DataFailure::report(QStringLiteral("b"));
        DataFailure::report(QStringLiteral("c"));
        QVERIFY(collector.failed());
        QCOMPARE(collector.message(), QStringLiteral("b"));
    }
    // Once the collector's scope has ended, reports reach the handler again, so "d" is appended
    // after "a" and "b" and "c" never appear.
    QCOMPARE(shown_, QStringList{QStringLiteral("a")});
    DataFailure::report(QStringLiteral("d"));
    QCOMPARE(shown_, (QStringList{QStringLiteral("a"), QStringLiteral("d")}));
}

void TestDataFailure::busyFileIsExplained()
{
    // A driver text of the kind a busy file gives: show keeps it as the first line and adds more
    // than 20 characters of explanation after a newline, while an unrelated text such as "no such
    // table" passes through unchanged.
    const QString locked = QStringLiteral("database is locked Unable to fetch row");
    DataFailure::show(locked);
    DataFailure::show(QStringLiteral("no such table"));
    QCOMPARE(shown_.size(), 2);
    QVERIFY(shown_[0].startsWith(locked + QLatin1Char('\n')));
    QVERIFY(shown_[0].size() > locked.size() + 20);
    QCOMPARE(shown_[1], QStringLiteral("no such table"));
}

void TestDataFailure::failureDuringShowingIsShownNotCollected()
{
    // A handler that itself reports on its first call, the way a timer's failure can arrive while
    // a modal box is open.
    DataFailure::setHandler([this](const QString& text) {
        shown_ << text;
        if (shown_.size() == 1) // a timer's failure while the first box waits
            DataFailure::report(QStringLiteral("meanwhile"));
    });
    // The collector is alive for the whole test; the report made inside the handler must still be
    // shown rather than collected, so failed() stays false until "later" is reported after show
    // has returned.
    DataFailure::Collector collector;
    DataFailure::show(QStringLiteral("first"));
    QCOMPARE(shown_, (QStringList{QStringLiteral("first"), QStringLiteral("meanwhile")}));
    QVERIFY(!collector.failed());
    DataFailure::report(QStringLiteral("later"));
    QCOMPARE(collector.message(), QStringLiteral("later"));
}

void TestDataFailure::withoutHandlerNothingBreaks()
{
    // With an empty handler a report becomes a Qt warning that carries its text; ignoreMessage
    // both expects that warning and keeps it out of the log.
    DataFailure::setHandler({});
    QTest::ignoreMessage(QtWarningMsg, "lost");
    DataFailure::report(QStringLiteral("lost"));
    QVERIFY(shown_.isEmpty());
}

void TestDataFailure::installedBoxIsTheErrorBox()
{
    DataFailureBox::install();
    QWidget owner;
    owner.show();
    owner.activateWindow();
    // Waits until the window system has made owner the active window, since the box is then
    // expected to take it as its parent.
    QTRY_VERIFY(QApplication::activeWindow() == &owner);
    // The driver's callback runs on the modal box once it opens, records its parent and clicks Ok,
    // so the modal loop inside report returns instead of blocking the test.
    ModalDriver driver;
    QWidget* parent = nullptr;
    driver.then([&](QWidget* modal) {
        parent = modal->parentWidget();
        qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
    });
    DataFailure::report(QStringLiteral("خواندن ممکن نشد"));
    QVERIFY(driver.done());
    QCOMPARE(parent, &owner);
    QCOMPARE(driver.boxes().size(), 1);
    QCOMPARE(driver.boxes().first().title, QStringLiteral("خطا"));
    QCOMPARE(driver.boxes().first().icon, QMessageBox::Critical);
    QCOMPARE(driver.lastText(), QStringLiteral("خواندن ممکن نشد"));
}

void TestDataFailure::serverFailureTellsWhatToDoBeforeTheDriversWords_data()
{
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QString>("lastLine"); // empty: no technical line
    QTest::newRow("one line") << "server closed the connection unexpectedly"
                              << "جزئیات فنی: server closed the connection unexpectedly";
    // Leading and trailing blanks are trimmed, and the line breaks, tab and CRLF inside are each
    // expected to become a single space in the technical line.
    QTest::newRow("several lines, blanks around")
        << "  could not connect to server:\n\tNo such file\r\n(08001) QPSQL: Unable to connect \n"
        << "جزئیات فنی: could not connect to server: No such file (08001) QPSQL: Unable to connect";
    QTest::newRow("none") << ""
                          << "";
    QTest::newRow("only blanks") << " \n\t"
                                 << "";
}

// Persian first (what failed; nothing half-written or lost; check and retry), the driver's
// words, when there are any, on one last line marked as technical.
void TestDataFailure::serverFailureTellsWhatToDoBeforeTheDriversWords()
{
    QFETCH(QString, detail);
    QFETCH(QString, lastLine);
    const QString headline = QStringLiteral("ذخیره اطلاعات در «senvora@db» انجام نشد.");
    // The result is split on newlines: the headline, one line of guidance, and a third line only
    // when the detail had text after trimming.
    const QStringList lines = DataFailure::serverFailure(headline, detail).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), lastLine.isEmpty() ? 2 : 3);
    QCOMPARE(lines[0], headline);
    QVERIFY(lines[1].contains(QStringLiteral("نیمه‌کاره ثبت نشد")));
    QVERIFY(lines[1].contains(QStringLiteral("دوباره تلاش کنید")));
    if (!lastLine.isEmpty())
        QCOMPARE(lines[2], lastLine);
}

QTEST_MAIN(TestDataFailure)
#include "tst_datafailure.moc"
