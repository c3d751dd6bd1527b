/*
 * Checks passesDigitsOnly against key presses, one data row per case: each row gives a key code,
 * modifiers, the event's text and the expected verdict, and keys() builds a QKeyEvent from them
 * and compares. The rows let digits of any script through (Latin, Persian, Arabic-Indic) and
 * refuse letters, space, minus, the Persian decimal separator, escape and other control
 * characters. Keys with no text, editing and navigation keys, and the Control+V chord are expected
 * to pass.
 */
#include "ui/DigitKeys.h"

#include <QKeyEvent>
#include <QtTest>

// The one rule of the digits-only boxes, key by key.
class TestDigitKeys : public QObject
{
    Q_OBJECT

  private slots:
    void keys_data();
    void keys();
};

void TestDigitKeys::keys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("passes");
    // Modifiers travel as int because the column is declared int; keys() turns them back into
    // Qt::KeyboardModifiers.
    const int none = Qt::NoModifier;
    QTest::newRow("digit") << int(Qt::Key_7) << none << "7" << true;
    QTest::newRow("zero") << int(Qt::Key_0) << none << "0" << true;
    QTest::newRow("letter") << int(Qt::Key_A) << none << "a" << false;
    // With Key_unknown as the key code, the verdict can only come from the text, so these rows
    // test the digit check on non-Latin characters alone.
    QTest::newRow("Persian digit") << int(Qt::Key_unknown) << none << QStringLiteral("۷") << true;
    QTest::newRow("Arabic-Indic digit")
        << int(Qt::Key_unknown) << none << QStringLiteral("٣") << true;
    QTest::newRow("Arabic letter") << int(Qt::Key_unknown) << none << QStringLiteral("ب") << false;
    QTest::newRow("Persian decimal separator")
        << int(Qt::Key_unknown) << none << QStringLiteral("٫") << false;
    QTest::newRow("space") << int(Qt::Key_Space) << none << " " << false;
    QTest::newRow("minus") << int(Qt::Key_Minus) << none << "-" << false;
    // Backspace and return pass although they are control characters, while escape and "\x01"
    // below are refused.
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << "\b" << true;
    QTest::newRow("enter") << int(Qt::Key_Return) << none << "\r" << true;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "\r" << true;
    QTest::newRow("escape") << int(Qt::Key_Escape) << none << "\x1b" << false;
    QTest::newRow("other control character") << int(Qt::Key_unknown) << none << "\x01" << false;
    // Rows with empty text (shift, F5, arrow) all expect to pass.
    QTest::newRow("shift") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << "" << true;
    QTest::newRow("function key") << int(Qt::Key_F5) << none << "" << true;
    QTest::newRow("tab") << int(Qt::Key_Tab) << none << "\t" << true;
    QTest::newRow("arrow") << int(Qt::Key_Left) << none << "" << true;
    // Unlike the plain "a" row, the letter "v" under Control is expected to pass.
    QTest::newRow("paste") << int(Qt::Key_V) << int(Qt::ControlModifier) << "v" << true;
    // A digit key whose text carries a letter after the digit fails, so the whole text is checked
    // and not only its first character.
    QTest::newRow("digit then letter") << int(Qt::Key_1) << none << "1a" << false;
}

void TestDigitKeys::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(bool, passes);
    // The event is built on the stack and never delivered; passesDigitsOnly only reads it.
    const QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    QCOMPARE(passesDigitsOnly(event), passes);
}

QTEST_MAIN(TestDigitKeys)
#include "tst_digitkeys.moc"
