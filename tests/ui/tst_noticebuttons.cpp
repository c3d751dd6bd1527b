// The buttons of a question box read as whole Persian words: no mnemonic mark splits their
// joined letters, and the key the mark stood for stays the button's shortcut.

#include "ui/Notice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QtTest>

class TestNoticeButtons : public QObject
{
    Q_OBJECT

  private slots:
    void answersReadWholeAndKeepTheirKey_data();
    void answersReadWholeAndKeepTheirKey();
};

void TestNoticeButtons::answersReadWholeAndKeepTheirKey_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("caption");
    QTest::addRow("yes") << int(QMessageBox::Yes) << QStringLiteral("&Yes");
    QTest::addRow("no") << int(QMessageBox::No) << QStringLiteral("&No");
}

void TestNoticeButtons::answersReadWholeAndKeepTheirKey()
{
    QFETCH(int, answer);
    QFETCH(QString, caption);
    // The caption Qt gives the button in Persian, with its mnemonic mark.
    const QString translated = QCoreApplication::translate("QPlatformTheme", qPrintable(caption));
    const QKeySequence key = QKeySequence::mnemonic(translated);
    QVERIFY2(!key.isEmpty(), qPrintable(translated));
    QString whole = translated;
    whole.remove(QLatin1Char('&'));
    QVERIFY2(whole.at(0).script() == QChar::Script_Arabic, qPrintable(whole));

    QString shown;
    QKeySequence shortcut;
    bool pressed = false;
    QTimer::singleShot(0, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        QAbstractButton* button = box->button(static_cast<QMessageBox::StandardButton>(answer));
        if (!button) {
            box->done(-1);
            return;
        }
        shown = button->text();
        shortcut = button->shortcut();
        pressed = true;
        button->click();
    });
    const QMessageBox::StandardButton given = Notice::ask(
        nullptr, QMessageBox::Question, QStringLiteral("پرسش"),
        QStringLiteral("ادامه می‌دهید؟"), QMessageBox::Yes | QMessageBox::No,
        answer == QMessageBox::Yes ? QMessageBox::No : QMessageBox::Yes);
    QVERIFY(pressed);
    QCOMPARE(shown, whole);
    QCOMPARE(shortcut, key);
    QCOMPARE(int(given), answer);
}

QTEST_MAIN(TestNoticeButtons)
#include "tst_noticebuttons.moc"
