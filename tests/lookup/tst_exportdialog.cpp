/*
 * Tests the export dialog opened by FrmCode's CmdExport button: where the button sits, that CSV,
 * Excel and SPSS files hold the rows a group and day filter select, that cancelling writes
 * nothing, that reversed days are refused, that the day pickers use the Solar Hijri calendar, and
 * how the scale and per-answer choices behave. Most tests build a TestHome, write the
 * ExportFixture data, show FrmCode and chain ModalDriver handlers for the export dialog and then
 * the save dialog. They then click the button and wait for the driver to finish. The helpers
 * choose and save fill those two modals the way a user would.
 */
#include "export/ExportFixture.h"
#include "export/ExportReaders.h"
#include "lookup/ExportDialog.h"
#include "lookup/FrmCode.h"
#include "questionnaire/Questionnaires.h"
#include "support/TestSupport.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// One export dialog filling: a null group leaves the group list at its first entry, and an invalid
// day leaves that limit unticked.
struct Choice
{
    int format; // 0 CSV, 1 Excel, 2 SPSS
    QString group;
    QDate from;
    QDate to;
};

// Fills the export dialog as the user would and presses OK.
void choose(QWidget* modal, const Choice& choice)
{
    auto* dialog = qobject_cast<ExportDialog*>(modal);
    QVERIFY(dialog);
    dialog->findChild<QComboBox*>(QStringLiteral("ExportFormat"))->setCurrentIndex(choice.format);
    auto* group = dialog->findChild<QComboBox*>(QStringLiteral("ExportGroup"));
    // findText returns -1 for a group not in the list, which leaves the combo with no selection
    // rather than falling back to the first entry.
    group->setCurrentIndex(choice.group.isNull() ? 0 : group->findText(choice.group));
    const auto limit = [dialog](const QString& name, QDate day) {
        if (!day.isValid())
            return;
        // The box is ticked before the date is set because each picker stays disabled until its
        // box is ticked.
        QTest::mouseClick(dialog->findChild<QCheckBox*>(name + QStringLiteral("On")),
                          Qt::LeftButton);
        dialog->findChild<QDateEdit*>(name)->setDate(day);
    };
    limit(QStringLiteral("ExportFrom"), choice.from);
    limit(QStringLiteral("ExportTo"), choice.to);
    // OK is pressed through the button box so the dialog's own accept handling runs, which the
    // reversed-days test relies on to raise its error box.
    QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
}

// Types the file's full name into the save dialog's name box and accepts it.
void save(QWidget* modal, const QString& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    // Checks that the second modal is a save dialog, so the name typed below names a new file.
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name);
    name->setText(path);
    // accept is invoked as a slot, so the name box's text is taken without clicking the dialog's
    // buttons.
    QMetaObject::invokeMethod(dialog, "accept");
}

QPushButton* exportButton(FrmCode& screen)
{
    return screen.findChild<QPushButton*>(QStringLiteral("CmdExport"));
}

} // namespace

class TestExportDialog : public QObject
{
    Q_OBJECT

  private slots:
    void buttonOverlapsNothing();
    void exportsTheChosenRows_data();
    void exportsTheChosenRows();
    void cancelWritesNothing();
    void reversedDaysAreRefused();
    void daysArePickedOnTheSolarHijriCalendar();
    void offersTheScaleAndARowPerAnswer();
};

void TestExportDialog::buttonOverlapsNothing()
{
    TestHome home;
    FrmCode screen;
    screen.show();
    QPushButton* button = exportButton(screen);
    QVERIFY(button);
    QCOMPARE(button->text(), QStringLiteral("خروجی"));
    QVERIFY(screen.rect().contains(button->geometry()));
    // Only direct children that are shown are compared, so widgets nested inside another child are
    // not checked against the button.
    for (QWidget* other : screen.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other != button && other->isVisible())
            QVERIFY2(!other->geometry().intersects(button->geometry()),
                     qPrintable(other->objectName()));
    }
}

void TestExportDialog::exportsTheChosenRows_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QString>("name");
    // Columns: format index, group (null means every group), first and last day (invalid means no
    // limit), and the name typed into the save dialog.
    QTest::newRow("all as CSV") << 0 << QString() << QDate() << QDate() << "all.csv";
    QTest::newRow("group A in December as Excel")
        << 1 << "A" << QDate(2026, 12, 1) << QDate(2026, 12, 31) << "december.xlsx";
    QTest::newRow("SPSS, name without extension") << 2 << "B" << QDate() << QDate() << "b";
}

void TestExportDialog::exportsTheChosenRows()
{
    QFETCH(int, format);
    QFETCH(QString, group);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QString, name);
    TestHome home;
    ExportFixture::write();
    FrmCode screen;
    screen.show();
    // The expected path: a name without a dot gets ".sav" appended, so "b" becomes home.file("b")
    // + ".sav"; "all.csv" is kept as typed.
    const QString target =
        home.file(name) + (name.contains(QLatin1Char('.')) ? QString() : QStringLiteral(".sav"));
    ModalDriver driver;
    // Three steps: the export dialog, the save dialog, and then the message box whose text
    // lastText returns.
    driver.then([&](QWidget* modal) {
              choose(modal, {format, group, from, to});
          })
        .then([&](QWidget* modal) { save(modal, home.file(name)); })
        .box();
    QTest::mouseClick(exportButton(screen), Qt::LeftButton);
    QTRY_VERIFY(driver.done());
    const QList<QStringList> expected = ExportFixture::expectedRows(group, from, to);
    // A non-empty expectation keeps the row checks below from passing on an empty file.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(driver.lastText(),
             QStringLiteral("%1 ردیف در «%2» نوشته شد.").arg(expected.size()).arg(target));
    QString error;
    QList<QStringList> rows;
    if (format == 0) {
        rows = ExportReaders::readCsv(target, &error);
    } else if (format == 1) {
        rows = ExportReaders::readXlsx(target, &error).cells;
    } else {
        rows = ExportReaders::readSav(target, &error);
    }
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // One header row plus one row per expected administration.
    QCOMPARE(rows.size(), expected.size() + 1);
    QCOMPARE(rows.constFirst(), ExportFixture::header());
    for (int row = 0; row < expected.size(); ++row) { // the administrations, in order
        // Column 10 is compared as numbers, so a value written as "3" in one format and "3.0" in
        // another still matches; column 11 must match as text.
        QCOMPARE(rows.at(row + 1).at(10).toDouble(), expected.at(row).at(10).toDouble());
        QCOMPARE(rows.at(row + 1).at(11), expected.at(row).at(11));
    }
}

void TestExportDialog::cancelWritesNothing()
{
    TestHome home;
    ExportFixture::write();
    FrmCode screen;
    screen.show();
    // Hidden files are listed too, so even a hidden file left behind by a cancelled export changes
    // the list.
    const QStringList before = QDir(home.path()).entryList(QDir::Files | QDir::Hidden);
    ModalDriver driver;
    driver.then([](QWidget* modal) {
              choose(modal, {0, QString(), {}, {}});
          })
        .then([](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject"); });
    QTest::mouseClick(exportButton(screen), Qt::LeftButton);
    QTRY_VERIFY(driver.done());
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), before);
    QVERIFY(driver.boxes().isEmpty());
}

void TestExportDialog::reversedDaysAreRefused()
{
    TestHome home;
    ExportFixture::write();
    FrmCode screen;
    screen.show();
    ModalDriver driver;
    driver
        .then([](QWidget* modal) {
            // The first day falls after the last, and exactly one box with the title shown is
            // expected.
            choose(modal, {0, QString(), QDate(2026, 12, 2), QDate(2026, 12, 1)});
        })
        .box();
    QTest::mouseClick(exportButton(screen), Qt::LeftButton);
    QTRY_VERIFY(driver.done());
    QCOMPARE(driver.boxes().size(), 1);
    QCOMPARE(driver.boxes().constFirst().title, QStringLiteral("خطا"));
}

void TestExportDialog::daysArePickedOnTheSolarHijriCalendar()
{
    // The constructor's argument becomes the preselected group.
    ExportDialog dialog(QStringLiteral("C"));
    QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("ExportGroup"))->currentText(),
             QStringLiteral("C"));
    for (const QString& name : {QStringLiteral("ExportFrom"), QStringLiteral("ExportTo")}) {
        auto* picker = dialog.findChild<QDateEdit*>(name);
        QVERIFY(picker);
        QVERIFY(!picker->isEnabled()); // no limit until ticked
        picker->setDate(QDate(2026, 12, 11));
        const QString shown = picker->text(); // 11 December 2026 is 20 Azar 1405
        QVERIFY2(shown.contains(QStringLiteral("1405")) || shown.contains(QStringLiteral("۱۴۰۵")),
                 qPrintable(shown));
        // Jalali is Qt's calendar system for Solar Hijri dates.
        QCOMPARE(picker->calendar().name(), QCalendar(QCalendar::System::Jalali).name());
        QCalendarWidget* calendar = picker->calendarWidget();
        QCOMPARE(calendar->calendar().name(), QCalendar(QCalendar::System::Jalali).name());
        // The week starts on Saturday, and only Friday is shown in red.
        QCOMPARE(calendar->firstDayOfWeek(), Qt::Saturday);
        QCOMPARE(calendar->weekdayTextFormat(Qt::Friday).foreground().color(), QColor(Qt::red));
        QVERIFY(calendar->weekdayTextFormat(Qt::Saturday).foreground().color() != QColor(Qt::red));
        QVERIFY(calendar->weekdayTextFormat(Qt::Sunday).foreground().color() != QColor(Qt::red));
    }
    // Nothing ticked: every group of the chosen one, no day limits.
    const ExportTable::Filter filter = dialog.filter();
    QCOMPARE(filter.group, QStringLiteral("C"));
    QVERIFY(!filter.from.isValid() && !filter.to.isValid());
    // With this other group argument, the filter's group is null.
    QCOMPARE(ExportDialog(QStringLiteral("جنسيت را انتخاب كنيد")).filter().group, QString());
}

// The scale is offered once a second one has administrations, and with a row per answer every
// scale; the export writes what was chosen.
void TestExportDialog::offersTheScaleAndARowPerAnswer()
{
    TestHome home;
    // No extra questionnaires are installed, so only the built-in scale has administrations at
    // first.
    Questionnaires::setInstalled({});
    ExportFixture::write();
    {
        ExportDialog onlyOne(QStringLiteral("A"));
        // The scale list is absent while only one scale has administrations, but the per-answer
        // box is always there.
        QVERIFY(!onlyOne.findChild<QComboBox*>(QStringLiteral("ExportScale")));
        QVERIFY(onlyOne.findChild<QCheckBox*>(QStringLiteral("ExportLong")));
        QCOMPARE(onlyOne.layout().scale, &Questionnaires::standard());
    }
    const Questionnaire& other = ExportFixture::install(QStringLiteral("fourpoint9.json"));
    // A single administration of the new scale is enough for it to be offered.
    ExportFixture::add(other, {"A-01", 1, "2026-03-21T09:00:00+03:30", "012301230"});
    {
        ExportDialog both(QStringLiteral("A"));
        auto* scale = both.findChild<QComboBox*>(QStringLiteral("ExportScale"));
        QVERIFY(scale);
        QCOMPARE(scale->count(), 2);
        QCOMPARE(scale->itemText(0), Questionnaires::standard().title);
        QCOMPARE(scale->itemText(1), other.title);
        QCOMPARE(scale->currentIndex(), 0);
        auto* perAnswer = both.findChild<QCheckBox*>(QStringLiteral("ExportLong"));
        QTest::mouseClick(perAnswer, Qt::LeftButton);
        // Ticking per-answer adds a third entry and sets the layout's scale to nullptr, meaning
        // every scale; unticking restores two entries and the built-in scale.
        QCOMPARE(scale->count(), 3);
        QCOMPARE(both.layout().scale, nullptr); // every scale
        QVERIFY(both.layout().perAnswer);
        QTest::mouseClick(perAnswer, Qt::LeftButton);
        QCOMPARE(scale->count(), 2);
        QCOMPARE(both.layout().scale, &Questionnaires::standard());
    }
    struct Journey
    {
        QString name;
        int scale;      // its place in the list
        bool perAnswer; // with every scale
        int rows;
        QString lastColumn;
    };
    // The built-in scale's fixture gives 6 administrations and 70 answers; the other scale 1
    // and 9.
    for (const Journey& journey : {Journey{"other.csv", 1, false, 1, "Checksum"},
                                   Journey{"long.sav", 0, true, 79, "Value"}}) {
        FrmCode screen;
        screen.show();
        ModalDriver driver;
        driver
            .then([&](QWidget* modal) {
                // Per-answer is ticked before the scale is picked, because ticking changes the
                // entries in the scale list.
                if (journey.perAnswer)
                    QTest::mouseClick(modal->findChild<QCheckBox*>(QStringLiteral("ExportLong")),
                                      Qt::LeftButton);
                modal->findChild<QComboBox*>(QStringLiteral("ExportScale"))
                    ->setCurrentIndex(journey.scale);
                // A name ending in "sav" selects SPSS (index 2); anything else selects CSV (index
                // 0).
                choose(modal,
                       {journey.name.endsWith(QLatin1String("sav")) ? 2 : 0, QString(), {}, {}});
            })
            .then([&](QWidget* modal) { save(modal, home.file(journey.name)); })
            .box();
        QTest::mouseClick(exportButton(screen), Qt::LeftButton);
        QTRY_VERIFY(driver.done());
        QString error;
        // The per-answer journey saved an SPSS file, so its file is read with readSav.
        const QList<QStringList> rows =
            journey.perAnswer ? ExportReaders::readSav(home.file(journey.name), &error)
                              : ExportReaders::readCsv(home.file(journey.name), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(rows.size(), journey.rows + 1);
        QCOMPARE(rows.constFirst().constLast(), journey.lastColumn);
    }
}

QTEST_MAIN(TestExportDialog)
#include "tst_exportdialog.moc"
