/*
 * Exercises the scales screen and the scale registry through widgets found by object name. Free
 * helpers find the parts, read the grid and the preview list, and pair each click that raises
 * modals with a ModalDriver armed beforehand. Installing goes through preview and then install,
 * with the file box text as the only input. Results are read from the boxes, the grid, the rows
 * ScaleStore lists and the Questionnaires registry. The last tests reach the same screen and the
 * test screen through the main window and read stored administrations back through SubjectHistory;
 * cleanup signs out and resets the installed set between tests.
 */
#include "actions/ScaleSetup.h"
#include "app/Frm1.h"
#include "appearance/FrmScales.h"
#include "data/Accounts.h"
#include "data/ScaleStore.h"
#include "data/SubjectHistory.h"
#include "questionnaire/Questionnaires.h"
#include "questionnaire/ScaleDefinition.h"
#include "support/TestSupport.h"
#include "testscreen/FrmTest.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QtTest>

// The scales screen from the settings menu (preview, install, switch, show and save a
// definition), and a second scale given through Run test and the test screen, retested and
// corrected, read back from the store afterwards.
class TestScalesScreen : public QObject
{
    Q_OBJECT

  private slots:
    void cleanup();
    void previewShowsTheFileThenInstallsIt();
    void refusedFilesInstallNothing_data();
    void refusedFilesInstallNothing();
    void switchingOffKeepsTheScale();
    void definitionsAreShownAndSavedOwnerOnly();
    void onlyAnAdminInstallsOrSwitches();
    void aSecondScaleIsGivenRetestedAndCorrected();
    void aSwitchedOffScaleIsNotOffered();
};

namespace {

// The id of the scale in fourpoint9.json, used to find it in the registry and the store.
const QString MadeUp = QStringLiteral("fourpoint9");

QString scaleFile(const char* name)
{
    // SENVORA_TEST_SCALES is a folder path macro from the build; it and "/" join as adjacent
    // string literals.
    return QStringLiteral(SENVORA_TEST_SCALES "/") + QString::fromLatin1(name);
}

template <typename T = QWidget> T* part(QWidget* screen, const char* name)
{
    // A missing name stops the whole run through qFatal instead of failing one check, so a renamed
    // widget is reported by its name at once.
    auto* found = screen->findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no %s", name);
    return found;
}

void click(QWidget* screen, const char* name)
{
    // click() emits the button's signals directly, without a mouse event at a position.
    part<QAbstractButton>(screen, name)->click();
}

// The lines of the preview (or of the definition shown), one text.
QString previewOf(QWidget* screen)
{
    auto* lines = part<QListWidget>(screen, "TxtPreview");
    QStringList texts;
    for (int row = 0; row < lines->count(); ++row)
        texts << lines->item(row)->text();
    return texts.join(QLatin1Char('\n'));
}

QTableWidget* grid(QWidget* screen)
{
    return part<QTableWidget>(screen, "GridScales");
}

QStringList rowTexts(QWidget* screen, int row)
{
    QStringList texts;
    // The cells are read left to right: id, version, item count, title and state, as the first
    // test shows.
    for (int column = 0; column < grid(screen)->columnCount(); ++column)
        texts << grid(screen)->item(row, column)->text();
    return texts;
}

// Puts path into the file box and presses Preview; the texts of the boxes that followed.
QStringList preview(QWidget* screen, const QString& path)
{
    ModalDriver boxes;
    // Armed before the click so that any box Preview raises is answered. A file that previews
    // cleanly raises none, and the list comes back empty.
    boxes.box();
    part<QLineEdit>(screen, "TxtFile")->setText(path);
    click(screen, "CmdPreview");
    return boxes.texts();
}

// Previews and installs the file; the text of the box that tells the outcome.
QString install(QWidget* screen, const QString& path)
{
    // A preview that raised a box was a refusal; an empty text is returned and Install is not
    // pressed.
    if (!preview(screen, path).isEmpty())
        return {};
    ModalDriver boxes;
    boxes.box();
    click(screen, "CmdInstall");
    // The last box is the outcome of Install.
    return boxes.lastText();
}

QList<ScaleStore::Row> installedRows()
{
    QList<ScaleStore::Row> rows;
    // A Failure is true when something failed; its detail is printed as a warning and the rows
    // read so far are still returned.
    const Failure failure = ScaleStore::list(&rows);
    if (failure)
        qWarning("%s", qPrintable(failure.detail));
    return rows;
}

// On the test screen: Start, then each item's answer ('0' … '3' is the option of that value,
// Option1 … Option4; a blank leaves the item unanswered), Next between them.
void answerItems(QWidget* screen, const QString& answers)
{
    click(screen, "Command1");
    for (qsizetype item = 0; item < answers.size(); ++item) {
        if (answers.at(item) != QLatin1Char(' ')) {
            // digitValue plus one maps the answer to an option: '0' gives Option1 and '3' gives
            // Option4.
            const QString option =
                QStringLiteral("Option%1").arg(answers.at(item).digitValue() + 1);
            part<QAbstractButton>(screen, qPrintable(option))->click();
        }
        // There is no Next after the last item.
        if (item + 1 < answers.size())
            click(screen, "CmdNext");
    }
}

QStringList stored(const QString& answers)
{
    QStringList each;
    for (const QChar answer : answers)
        each << (answer == QLatin1Char(' ') ? QString() : QString(answer));
    return each;
}

// Run test on the main window: the scale chosen by its title, the code typed, then drive on the
// test screen; the titles the scale question offered.
QStringList runTest(Frm1& window, const QString& title, const QString& code,
                    const std::function<void(QWidget*)>& drive)
{
    QStringList offered;
    ModalDriver driver;
    // Three steps in order: the scale question, answered by title; the code input; then drive on
    // the test screen. offered keeps the titles the question listed.
    driver
        .then([&](QWidget* modal) {
            auto* question = qobject_cast<QInputDialog*>(modal);
            QVERIFY(question);
            offered = question->comboBoxItems();
            question->setTextValue(title);
            question->accept();
        })
        .input(code)
        .then(drive);
    QTest::mouseClick(part<QAbstractButton>(&window, "Command2"), Qt::LeftButton);
    // An empty list stands for a run in which not every expected step happened.
    if (!driver.done())
        return {};
    return offered;
}

QList<SubjectHistory::Administration> administrations(const QString& code,
                                                      const Questionnaire& scale)
{
    Failure failure;
    const QList<SubjectHistory::Administration> all =
        SubjectHistory::administrations(code, scale, &failure);
    if (failure)
        qWarning("%s", qPrintable(failure.detail));
    return all;
}

} // namespace

void TestScalesScreen::cleanup()
{
    Accounts::signOut();
    Questionnaires::setInstalled({});
}

void TestScalesScreen::previewShowsTheFileThenInstallsIt()
{
    TestHome home;
    FrmScales screen;
    screen.show();
    // A fresh home lists only the built-in scale, with 15 items and a state that cannot be
    // switched.
    QCOMPARE(grid(&screen)->rowCount(), 1);
    const Questionnaire& builtIn = Questionnaires::standard();
    QCOMPARE(rowTexts(&screen, 0), (QStringList{builtIn.id, builtIn.version, QStringLiteral("15"),
                                                builtIn.title, QStringLiteral("همیشه روشن")}));
    // Install stays disabled until a file has been previewed.
    QVERIFY(!part<QAbstractButton>(&screen, "CmdInstall")->isEnabled());

    QVERIFY(preview(&screen, scaleFile("fourpoint9.json")).isEmpty());
    // The preview shows the items, the options, the reversed item and the bands; nothing is
    // installed until Install.
    const QString shown = previewOf(&screen);
    for (const QString& expected :
         {QStringLiteral("شناسه: fourpoint9    نسخه: 2"), QStringLiteral("پرسش‌ها (9):"),
          QStringLiteral("not at all (0)، several days (1)"),
          QStringLiteral("4. [i4] پرسش ساختگی 4  (وارونه)"), QStringLiteral("20 تا 27: severe"),
          QStringLiteral("Ask about item 9")})
        QVERIFY2(shown.contains(expected), qPrintable(expected));
    QVERIFY(installedRows().isEmpty());
    QVERIFY(!Questionnaires::byId(MadeUp));

    ModalDriver boxes;
    boxes.box();
    click(&screen, "CmdInstall");
    QVERIFY(boxes.done());
    QCOMPARE(boxes.lastText(), QStringLiteral("مقیاس «fourpoint9» نسخه «2» نصب شد."));
    // Row 1 is the new scale: version 2 with 9 items, switched on.
    QCOMPARE(rowTexts(&screen, 1),
             (QStringList{MadeUp, QStringLiteral("2"), QStringLiteral("9"),
                          QStringLiteral("مقیاس ساختگی چهار گزینه‌ای"),
                          QStringLiteral("روشن")}));
    QCOMPARE(installedRows().size(), 1);
    // The registry offers it at once (Run test asks for it without a restart).
    QVERIFY(Questionnaires::byId(MadeUp));
    // The same file again installs nothing new, and says so.
    QCOMPARE(
        install(&screen, scaleFile("fourpoint9.json")),
        QStringLiteral(
            "مقیاس «fourpoint9» نسخه «2» پیش‌تر با همین محتوا نصب شده بود."));
    // Installing the same content again adds no row.
    QCOMPARE(installedRows().size(), 1);
}

void TestScalesScreen::refusedFilesInstallNothing_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: the path names a folder
    QTest::addColumn<QString>("named");      // what the refusal must name
    QTest::newRow("a folder") << QByteArray() << QStringLiteral("پرونده معمولی نیست");
    QTest::newRow("not JSON") << QByteArray("{\"format\": ") << QStringLiteral("JSON");
    // Both items use the linkId x, and the refusal names items[2], so positions are counted from
    // 1.
    QTest::newRow("duplicate linkId")
        << QByteArray(R"({"format":"senvora-scale/1","id":"d","version":"1","title":"t",
            "options":[{"label":"a","value":0},{"label":"b","value":1}],
            "items":[{"linkId":"x","text":"p"},{"linkId":"x","text":"q"}]})")
        << QStringLiteral("items[2].linkId");
    // The first option's value is the string "0", and the refusal names it options[1].
    QTest::newRow("value not a number")
        << QByteArray(R"({"format":"senvora-scale/1","id":"d","version":"1","title":"t",
            "options":[{"label":"a","value":"0"},{"label":"b","value":1}],
            "items":[{"linkId":"x","text":"p"}]})")
        << QStringLiteral("options[1].value");
}

void TestScalesScreen::refusedFilesInstallNothing()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, named);
    TestHome home;
    QString path = home.path();
    // An empty content leaves path as the home folder itself.
    if (!content.isEmpty()) {
        path = home.file(QStringLiteral("scale.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    FrmScales screen;
    screen.show();
    const QStringList told = preview(&screen, path);
    // Exactly one box, beginning with the refusal prefix and naming the faulty place.
    QCOMPARE(told.size(), 1);
    QVERIFY2(
        told.first().startsWith(QStringLiteral("این پرونده نصب نمی‌شود: ")) &&
            told.first().contains(named),
        qPrintable(told.first()));
    QVERIFY(!part<QAbstractButton>(&screen, "CmdInstall")->isEnabled());
    // After a refusal the preview is empty, Install stays disabled and nothing is stored.
    QVERIFY(previewOf(&screen).isEmpty());
    QVERIFY(installedRows().isEmpty());
}

void TestScalesScreen::switchingOffKeepsTheScale()
{
    TestHome home;
    FrmScales screen;
    screen.show();
    QVERIFY(!install(&screen, scaleFile("fourpoint9.json")).isEmpty());
    // The built-in scale has no switch.
    grid(&screen)->setCurrentCell(0, 0);
    QVERIFY(!part<QAbstractButton>(&screen, "CmdSwitch")->isEnabled());
    // Row 1 is the installed scale, which can be switched.
    grid(&screen)->setCurrentCell(1, 0);
    auto* switchButton = part<QAbstractButton>(&screen, "CmdSwitch");
    QVERIFY(switchButton->isEnabled());
    QCOMPARE(switchButton->text(), QStringLiteral("خاموش کردن"));

    // Answered No: nothing changes.
    ModalDriver declined;
    declined.box(QMessageBox::No);
    switchButton->click();
    QVERIFY(declined.done());
    // installedRows lists only installed files, so at(0) is fourpoint9; the built-in scale is not
    // stored.
    QVERIFY(installedRows().at(0).enabled);

    ModalDriver confirmed;
    confirmed.box(QMessageBox::Yes);
    switchButton->click();
    QVERIFY(confirmed.done());
    QCOMPARE(rowTexts(&screen, 1).last(), QStringLiteral("خاموش"));
    QCOMPARE(installedRows().size(), 1);
    QVERIFY(!installedRows().at(0).enabled);
    // all() now lists only the built-in scale.
    QCOMPARE(Questionnaires::all().size(), 1);
    // A stored administration's scale stays readable by its version.
    QVERIFY(Questionnaires::byVersion(MadeUp, QStringLiteral("2")));

    // The button's text flips to the switching-on form.
    QCOMPARE(switchButton->text(), QStringLiteral("روشن کردن"));
    switchButton->click(); // switching on asks nothing
    QCOMPARE(rowTexts(&screen, 1).last(), QStringLiteral("روشن"));
    QCOMPARE(Questionnaires::all().size(), 2);
}

void TestScalesScreen::definitionsAreShownAndSavedOwnerOnly()
{
    TestHome home;
    FrmScales screen;
    screen.show();
    QVERIFY(!install(&screen, scaleFile("fourpoint9.json")).isEmpty());
    // Row 0 is the built-in scale and row 1 the installed one.
    for (int row : {0, 1}) {
        grid(&screen)->setCurrentCell(row, 0);
        const QString id = grid(&screen)->item(row, 0)->text();
        const Questionnaire& scale =
            row == 0 ? Questionnaires::standard() : *Questionnaires::byId(MadeUp);
        click(&screen, "CmdShow");
        Questionnaire shown;
        // The shown text is the definition itself: read back, it gives the scale's own checksum.
        QVERIFY(!ScaleDefinition::read(previewOf(&screen).toUtf8(), &shown));
        QCOMPARE(shown.checksum, scale.checksum);

        const QString path = home.file(id + QStringLiteral("-saved.json"));
        ModalDriver driver;
        driver
            .then([&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                // It proposes the scale's id and version as the file's name.
                QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(),
                         id + QLatin1Char('-') + scale.version + QStringLiteral(".json"));
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                QVERIFY(name);
                // The file name is typed into the dialog's name field and the dialog accepted; the
                // box that follows is answered by the chained box().
                name->setText(path);
                static_cast<QDialog*>(dialog)->accept();
            })
            .box();
        click(&screen, "CmdSave");
        QVERIFY(driver.done());
        QCOMPARE(driver.lastText(), QStringLiteral("تعریف در «%1» ذخیره شد.").arg(path));
        // Neither group nor others may read or write the saved file.
        QCOMPARE(QFileInfo(path).permissions() &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        Questionnaire saved;
        QVERIFY(!ScaleStore::readFile(path, &saved));
        QCOMPARE(saved.checksum, scale.checksum);
        // No temporary file is left beside it.
        QCOMPARE(QDir(home.path()).entryList({QStringLiteral("*saved*")}, QDir::Files).size(),
                 row + 1);
    }
}

void TestScalesScreen::onlyAnAdminInstallsOrSwitches()
{
    TestHome home;
    QVERIFY(!Accounts::add(QStringLiteral("admin"), Accounts::Role::Admin, QStringLiteral("a")));
    QVERIFY(!Accounts::add(QStringLiteral("clinician"), Accounts::Role::Clinician,
                           QStringLiteral("c")));
    QCOMPARE(Accounts::signIn(QStringLiteral("clinician"), QStringLiteral("c")).result,
             Accounts::Attempt::Result::Accepted);
    {
        FrmScales screen;
        screen.show();
        // A clinician may preview, but Install stays disabled.
        QVERIFY(preview(&screen, scaleFile("fourpoint9.json")).isEmpty());
        QVERIFY(!part<QAbstractButton>(&screen, "CmdInstall")->isEnabled());
    }
    // The action refuses whatever the screen shows.
    Questionnaire scale;
    QVERIFY(!ScaleStore::readFile(scaleFile("fourpoint9.json"), &scale));
    DefinitionProblem refused;
    // The refusal comes from ScaleSetup itself, not only from the disabled button.
    QCOMPARE(ScaleSetup::install(scale, &refused).kind, Failure::Kind::NotAllowed);
    QVERIFY(installedRows().isEmpty());

    Accounts::signOut();
    QCOMPARE(Accounts::signIn(QStringLiteral("admin"), QStringLiteral("a")).result,
             Accounts::Attempt::Result::Accepted);
    FrmScales screen;
    screen.show();
    QVERIFY(!install(&screen, scaleFile("fourpoint9.json")).isEmpty());
    QCOMPARE(installedRows().size(), 1);

    Accounts::signOut();
    QCOMPARE(Accounts::signIn(QStringLiteral("clinician"), QStringLiteral("c")).result,
             Accounts::Attempt::Result::Accepted);
    // Switching off is refused for the clinician too, and the scale stays on.
    QCOMPARE(ScaleSetup::setEnabled(MadeUp, QStringLiteral("2"), false).kind,
             Failure::Kind::NotAllowed);
    QVERIFY(installedRows().at(0).enabled);
}

// Installed from the settings menu, given through Run test, retested, then corrected: every
// administration stored under the scale's version and checksum, the GDS-15's rows untouched.
void TestScalesScreen::aSecondScaleIsGivenRetestedAndCorrected()
{
    TestHome home;
    const QString code = QStringLiteral("M-1");
    Fixture::enrol({code});
    Frm1 window;
    window.show();
    ModalDriver opened;
    // The scales screen opens as a modal from the main window, and the install happens inside it.
    opened.then([](QWidget* modal) {
        QCOMPARE(modal->objectName(), QStringLiteral("FrmScales"));
        QVERIFY(!install(modal, scaleFile("fourpoint9.json")).isEmpty());
        modal->close();
    });
    click(&window, "Command9");
    click(&window, "CmdScales");
    QVERIFY(opened.done());
    const Questionnaire* scale = Questionnaires::byId(MadeUp);
    QVERIFY(scale);

    const QStringList offered = runTest(window, scale->title, code, [](QWidget* screen) {
        QCOMPARE(part<QLabel>(screen, "SkinLabel3")->text(),
                 QStringLiteral("مقیاس ساختگی چهار گزینه‌ای"));
        // In "0123 3210", items 1 to 4 and 6 to 9 are answered and item 5 is left blank.
        answerItems(screen, QStringLiteral("0123 3210"));
        click(screen, "Command5");
    });
    // The built-in scale is offered first, then the installed one.
    QCOMPARE(offered, (QStringList{Questionnaires::standard().title, scale->title}));
    QList<SubjectHistory::Administration> given = administrations(code, *scale);
    QCOMPARE(given.size(), 1);
    QCOMPARE(given[0].answers, stored(QStringLiteral("0123 3210")));
    QCOMPARE(given[0].version, QStringLiteral("2"));
    QCOMPARE(given[0].checksum, scale->checksum);

    // The latest administration is incomplete: no retest yet; the missing item is corrected.
    runTest(window, scale->title, code, [](QWidget* screen) {
        QVERIFY(!part<QAbstractButton>(screen, "CmdRetest")->isVisible());
        click(screen, "Command1");
        // Going by the stored result below, "5" in Text6 brings up item 5, which has no option
        // checked because it was blank; Option3 gives it 2.
        part<QLineEdit>(screen, "Text6")->setText(QStringLiteral("5"));
        QVERIFY(!part<QAbstractButton>(screen, "Option1")->isChecked());
        click(screen, "Option3");
        click(screen, "Command5");
    });
    given = administrations(code, *scale);
    QCOMPARE(given.size(), 1);
    // Still one administration, now with item 5 answered 2.
    QCOMPARE(given[0].answers, stored(QStringLiteral("012323210")));

    // Complete now: a retest is a second administration.
    runTest(window, scale->title, code, [](QWidget* screen) {
        QVERIFY(part<QAbstractButton>(screen, "CmdRetest")->isVisible());
        ModalDriver question;
        // Retest asks for confirmation first.
        question.box(QMessageBox::Yes);
        click(screen, "CmdRetest");
        QVERIFY(question.done());
        answerItems(screen, QStringLiteral("333300001"));
        click(screen, "Command5");
    });
    given = administrations(code, *scale);
    // The retest is appended as a second administration, and the first is unchanged.
    QCOMPARE(given.size(), 2);
    QCOMPARE(given[0].answers, stored(QStringLiteral("012323210")));
    QCOMPARE(given[1].answers, stored(QStringLiteral("333300001")));
    // The GDS-15's answers and administrations are untouched.
    QVERIFY(administrations(code, Questionnaires::standard()).isEmpty());
    // The standard scale's 15 stored answers for this code stay empty.
    for (int item = 1; item <= 15; ++item)
        QCOMPARE(Fixture::answerOf(code, item).trimmed(), QString());
}

void TestScalesScreen::aSwitchedOffScaleIsNotOffered()
{
    TestHome home;
    const QString code = QStringLiteral("M-2");
    Fixture::enrol({code});
    Questionnaire scale;
    QVERIFY(!ScaleStore::readFile(scaleFile("fourpoint9.json"), &scale));
    DefinitionProblem refused;
    QVERIFY(!ScaleSetup::install(scale, &refused));
    // With fourpoint9 switched off, only the built-in scale is enabled.
    QVERIFY(!ScaleSetup::setEnabled(MadeUp, scale.version, false));
    Frm1 window;
    window.show();
    // The code is asked first, as with the GDS-15 alone.
    ModalDriver driver;
    // No scale question is asked; the code input comes first, then the standard scale's test
    // screen.
    driver.input(code).then([](QWidget* screen) {
        QCOMPARE(part<QLabel>(screen, "SkinLabel3")->text(), Questionnaires::standard().title);
        // The second option carries the standard scale's own label.
        QCOMPARE(part<QAbstractButton>(screen, "Option2")->text(), QStringLiteral("خير"));
        screen->close();
    });
    click(&window, "Command2");
    QVERIFY(driver.done());
}

QTEST_MAIN(TestScalesScreen)
#include "tst_scalesscreen.moc"
