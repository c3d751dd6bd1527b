#include "actions/TestSession.h"
#include "appearance/TextSize.h"
#include "data/ScaleStore.h"
#include "questionnaire/Questionnaires.h"
#include "support/LayoutSweep.h"
#include "support/TestSupport.h"
#include "testscreen/FrmTest.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

// The test screen given a scale other than the GDS-15: option k of an item is the button
// Option<k> in the scale's order, two to seven of them, per item; an item or an option in a
// left-to-right language reads left to right; every text size, the keyboard and a screen reader
// work as for the GDS-15.
class TestAnyScale : public QObject
{
    Q_OBJECT

  private slots:
    void optionsFollowTheItem_data();
    void optionsFollowTheItem();
    void linesReadInTheirOwnDirection();
    void everyTextSizeKeepsTheOptionsApart_data();
    void everyTextSizeKeepsTheOptionsApart();
    void keyboardAndScreenReaderReachEveryOption();
};

namespace {

const QString Code = QStringLiteral("K-7");

Questionnaire scaleOf(const char* file)
{
    Questionnaire scale;
    const DefinitionProblem problem =
        ScaleStore::readFile(QStringLiteral(SENVORA_TEST_SCALES "/") + QLatin1String(file), &scale);
    if (problem)
        qFatal("%s: %s", file, qPrintable(problem.field));
    return scale;
}

template <typename T = QWidget> T* part(QWidget& screen, const QString& name)
{
    auto* found = screen.findChild<T*>(name);
    if (!found)
        qFatal("no %s", qPrintable(name));
    return found;
}

QRadioButton* option(QWidget& screen, int number)
{
    return part<QRadioButton>(screen, QStringLiteral("Option%1").arg(number));
}

// The labels of the options shown, Option1 first.
QStringList shownOptions(QWidget& screen)
{
    QStringList labels;
    for (int number = 1; number <= 7; ++number) {
        if (option(screen, number)->isVisibleTo(&screen))
            labels << option(screen, number)->text();
    }
    return labels;
}

void showItem(QWidget& screen, int item)
{
    part<QLineEdit>(screen, QStringLiteral("Text6"))->setText(QString::number(item));
}

// A test screen opened for the subject on scale, started.
void start(FrmTest& screen, const Questionnaire& scale)
{
    QVERIFY(!screen.open(Code, scale));
    screen.show();
    QTest::mouseClick(part<QAbstractButton>(screen, QStringLiteral("Command1")), Qt::LeftButton);
}

} // namespace

void TestAnyScale::optionsFollowTheItem_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QString>("lastCode"); // what choosing the last option stores
    QTest::newRow("two, coded") << 1 << QStringList{"yes", "no"} << "n";
    QTest::newRow("three") << 2 << QStringList{"A", "B", "C"} << "c";
    QTest::newRow("five, reversed, by value")
        << 3 << QStringList{"zero", "one", "two", "three", "four"} << "4";
}

void TestAnyScale::optionsFollowTheItem()
{
    QFETCH(int, item);
    QFETCH(QStringList, labels);
    QFETCH(QString, lastCode);
    TestHome home;
    Fixture::enrol({Code});
    const Questionnaire scale = scaleOf("peritem.json");
    FrmTest screen;
    start(screen, scale);
    showItem(screen, item);
    QCOMPARE(part<QGroupBox>(screen, QStringLiteral("Frame2"))->title(), QString::number(item));
    QCOMPARE(shownOptions(screen), labels);
    QTest::mouseClick(option(screen, static_cast<int>(labels.size())), Qt::LeftButton,
                      Qt::NoModifier, QPoint(4, 4));
    QCOMPARE(screen.session().answer(item), lastCode);
    // Away and back: the stored answer is shown on its option.
    QTest::mouseClick(
        part<QAbstractButton>(screen, QString::fromLatin1(item < 3 ? "CmdNext" : "CmdBack")),
        Qt::LeftButton);
    showItem(screen, item);
    QCOMPARE(shownOptions(screen), labels);
    for (int number = 1; number <= labels.size(); ++number)
        QCOMPARE(option(screen, number)->isChecked(), number == labels.size());
    // Saved: the item's code is what the store holds.
    QTest::mouseClick(part<QAbstractButton>(screen, QStringLiteral("Command5")), Qt::LeftButton);
    QVERIFY(!screen.isVisible());
    FrmTest again;
    QVERIFY(!again.open(Code, scale));
    QCOMPARE(again.session().answer(item), lastCode);
}

void TestAnyScale::linesReadInTheirOwnDirection()
{
    TestHome home;
    Fixture::enrol({Code});
    const Questionnaire english = scaleOf("peritem.json");
    const Questionnaire persian = scaleOf("fourpoint9.json");
    FrmTest screen;
    start(screen, english);
    auto* question = part<QLabel>(screen, QStringLiteral("SkinLbl5"));
    QCOMPARE(question->text(), QStringLiteral("First"));
    QCOMPARE(question->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(option(screen, 1)->layoutDirection(), Qt::LeftToRight);

    FrmTest other;
    start(other, persian);
    auto* persianQuestion = part<QLabel>(other, QStringLiteral("SkinLbl5"));
    QCOMPARE(persianQuestion->text(), persian.itemText(1));
    QCOMPARE(persianQuestion->layoutDirection(), Qt::RightToLeft);
    // Options in English inside the Persian screen.
    QCOMPARE(option(other, 3)->text(), QStringLiteral("more than half the days"));
    QCOMPARE(option(other, 3)->layoutDirection(), Qt::LeftToRight);
    // Options stand right to left in the scale's order, as yes stands right of no.
    QVERIFY(option(other, 1)->mapTo(&other, QPoint()).x() >
            option(other, 2)->mapTo(&other, QPoint()).x());
}

void TestAnyScale::everyTextSizeKeepsTheOptionsApart_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("file");
    for (const int percent : TextSize::choices()) {
        for (const char* file : {"peritem.json", "fourpoint9.json"})
            QTest::addRow("%d%% %s", percent, file) << percent << QString::fromLatin1(file);
    }
}

void TestAnyScale::everyTextSizeKeepsTheOptionsApart()
{
    QFETCH(int, percent);
    QFETCH(QString, file);
    TestHome home;
    Fixture::enrol({Code});
    Fixture::setSetting(QStringLiteral("TextSize"), QString::number(percent));
    const Questionnaire scale = scaleOf(qPrintable(file));
    FrmTest screen;
    start(screen, scale);
    QStringList faults;
    for (int item = 1; item <= scale.itemCount(); ++item) {
        showItem(screen, item);
        faults += LayoutSweep::faults(&screen);
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestAnyScale::keyboardAndScreenReaderReachEveryOption()
{
    TestHome home;
    Fixture::enrol({Code});
    const Questionnaire scale = scaleOf("fourpoint9.json");
    FrmTest screen;
    start(screen, scale);
    // The first option takes the keys and Space chooses it; the arrows then go from option to
    // option, each chosen in turn, as from yes to no; Tab leaves the options for Next.
    QTRY_COMPARE(QApplication::focusWidget(), option(screen, 1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(screen.session().answer(1), QStringLiteral("0"));
    for (int number = 2; number <= 4; ++number) {
        // The next option stands left of this one, or on the row below.
        const bool below = option(screen, number)->y() > option(screen, number - 1)->y();
        QTest::keyClick(QApplication::focusWidget(), below ? Qt::Key_Down : Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), option(screen, number));
        QVERIFY(option(screen, number)->isChecked());
        QCOMPARE(screen.session().answer(1), QString::number(number - 1));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("CmdNext"));
    // A screen reader names each option by its label and the box by the item shown.
    for (int number = 1; number <= 4; ++number) {
        QAccessibleInterface* told = QAccessible::queryAccessibleInterface(option(screen, number));
        QVERIFY(told);
        QCOMPARE(told->text(QAccessible::Name), scale.optionsOf(1).at(number - 1).label);
        QVERIFY(!told->text(QAccessible::Description).isEmpty());
    }
    showItem(screen, 4);
    QCOMPARE(QAccessible::queryAccessibleInterface(part(screen, QStringLiteral("Frame2")))
                 ->text(QAccessible::Name),
             QStringLiteral("پاسخ به پرسش 4"));
}

QTEST_MAIN(TestAnyScale)
#include "tst_anyscale.moc"
