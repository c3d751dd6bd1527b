#include "actions/Export.h"
#include "calendar/SolarHijriDate.h"
#include "data/Accounts.h"
#include "export/Deidentify.h"
#include "export/ExportFixture.h"
#include "export/ExportReaders.h"
#include "lookup/FrmCode.h"
#include "questionnaire/Questionnaires.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QtTest>

namespace {

using Person = ExportFixture::Person;

// Subjects whose details must not leave as they are: names, free text in the education, group
// and time boxes, ages of 90 and over (in either script of digits), a text that is no date.
const QList<Person>& subjects()
{
    static const QList<Person> list{
        {{"S-1", "Ana", "Bolouri", "70", "زن", "متأهل", "diploma, Enghelab St", "1403/01/15",
          "10:30", "A"}},
        {{"S-2", "Cyrus", "Daneshvar", "93", "unknown text", "x", "teacher", "not a date Cyrus",
          "at ten with Dr Farahani", "Farahani ward"}},
        {{"S-3", "Dara", "Ebadi", "۹۰", "مرد", "مجرد", "", "1402/12/29", "۰۹:۰۵", "B"}},
        {{"S-4", "Elham", "Firouzi", "89", "", "", "", "", "", ""}},
    };
    return list;
}

const QList<ExportFixture::Administration>& administered()
{
    static const QList<ExportFixture::Administration> list{
        {"S-1", 1, "2026-03-20T09:00:00+03:30", "111111111111111"},
        {"S-1", 2, "2026-05-01T17:45:10+03:30", "0101010101     "},
        {"S-2", 1, "2026-06-01T08:00:00+04:30", "000000000000000"},
        {"S-3", 1, "2026-12-31T23:59:59+03:30", "100110011001100"},
        {"S-4", 1, "2026-01-01T00:00:00+03:30", "               "},
    };
    return list;
}

void writeSubjects()
{
    for (const Person& person : subjects())
        ExportFixture::addPerson(person);
    for (const ExportFixture::Administration& administration : administered())
        ExportFixture::add(administration);
}

// A person of the role signed in (the registry's first account, an admin, made before).
bool signIn(Accounts::Role role)
{
    return !Accounts::add(QStringLiteral("admin"), Accounts::Role::Admin, QStringLiteral("a")) &&
           !Accounts::add(QStringLiteral("person"), role, QStringLiteral("p")) &&
           Accounts::signIn(QStringLiteral("person"), QStringLiteral("p")).result ==
               Accounts::Attempt::Result::Accepted;
}

// A number as the formats write it ("90", "90.000000") as a whole number; -1 when empty.
int whole(const QString& cell)
{
    return cell.isEmpty() ? -1 : static_cast<int>(cell.toDouble());
}

// One row read back, by column name.
struct Row
{
    QStringList names;
    QStringList cells;
    QString operator[](const char* name) const { return cells.value(names.indexOf(name)); }
};

QList<Row> rowsOf(const QString& path)
{
    const QList<QStringList> cells = ExportReaders::readByExtension(path);
    QList<Row> rows;
    for (int i = 1; i < cells.size(); ++i)
        rows.append({cells.constFirst(), cells.at(i)});
    return rows;
}

QStringList deidentifiedHeader()
{
    QStringList names = ExportFixture::header();
    names.removeAll(QStringLiteral("FName"));
    names.removeAll(QStringLiteral("LName"));
    names.removeAll(QStringLiteral("Tahsil"));
    return names;
}

QString exported(const QString& target)
{
    Export action(Questionnaires::standard());
    action.setDeidentified(true);
    const Failure failed = action.run(target, {});
    return failed ? failed.step + QLatin1Char(' ') + failed.detail : QString();
}

// The days between the stored moment and the exported one.
qint64 shiftOf(const QString& stored, const QString& exported)
{
    return QDateTime::fromString(stored, Qt::ISODate)
        .date()
        .daysTo(QDateTime::fromString(exported, Qt::ISODate).date());
}

} // namespace

class TestDeidentify : public QObject
{
    Q_OBJECT

  private slots:
    void noNamesPseudonymsAndShiftedDates_data();
    void noNamesPseudonymsAndShiftedDates();
    void pseudonymsAreTheRegistrysOwn();
    void codebookListsEveryVariable();
    void researcherTakesOnlyDeidentifiedExports_data();
    void researcherTakesOnlyDeidentifiedExports();
    void theScreenGivesAResearcherADeidentifiedFile_data();
    void theScreenGivesAResearcherADeidentifiedFile();
};

void TestDeidentify::noNamesPseudonymsAndShiftedDates_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("csv then xlsx") << "one.csv"
                                   << "two.xlsx";
    QTest::newRow("xlsx then sav") << "one.xlsx"
                                   << "two.sav";
    QTest::newRow("sav then csv") << "one.sav"
                                  << "two.csv";
}

// Two exports of one registry, in two formats: the same pseudonyms and shifts in both, no name,
// free text nor code anywhere, each subject's dates moved by one number of days (so the interval
// between its administrations is kept, and its enrolment day moves with them), the Solar Hijri
// day that of the moved moment, the clock time kept, ages of 90 and over as 90.
void TestDeidentify::noNamesPseudonymsAndShiftedDates()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    TestHome home;
    writeSubjects();
    QCOMPARE(exported(home.file(first)), QString());
    QCOMPARE(exported(home.file(second)), QString());
    const QList<Row> one = rowsOf(home.file(first));
    const QList<Row> two = rowsOf(home.file(second));
    QCOMPARE(one.size(), administered().size());
    QCOMPARE(two.size(), one.size());
    QCOMPARE(one.constFirst().names, deidentifiedHeader());

    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
    QHash<QString, QString> pseudonyms; // code -> pseudonym
    QHash<QString, qint64> shifts;      // code -> days
    // Rows are ordered by pseudonym: each is matched to its administration by its moment.
    for (int i = 0; i < one.size(); ++i) {
        const Row& row = one.at(i);
        QCOMPARE(two.at(i)["Code"], row["Code"]);
        QCOMPARE(two.at(i)["AdministeredAt"], row["AdministeredAt"]);
        QCOMPARE(two.at(i)["Date"], row["Date"]);
        QVERIFY2(hex.match(row["Code"]).hasMatch(), qPrintable(row["Code"]));
        const ExportFixture::Administration* source = nullptr;
        for (const ExportFixture::Administration& each : administered()) {
            const QString at = QDateTime::fromString(row["AdministeredAt"], Qt::ISODate)
                                   .time()
                                   .toString(Qt::ISODate);
            if (QDateTime::fromString(each.at, Qt::ISODate).time().toString(Qt::ISODate) == at)
                source = &each;
        }
        QVERIFY2(source, qPrintable(row["AdministeredAt"]));
        const qint64 shift = shiftOf(source->at, row["AdministeredAt"]);
        QVERIFY2(shift != 0 && std::abs(shift) <= 365, qPrintable(QString::number(shift)));
        QCOMPARE(pseudonyms.value(source->code, row["Code"]), row["Code"]);
        QCOMPARE(shifts.value(source->code, shift), shift);
        pseudonyms.insert(source->code, row["Code"]);
        shifts.insert(source->code, shift);
        QCOMPARE(row["AdministeredDate"],
                 SolarHijriDate(QDateTime::fromString(row["AdministeredAt"], Qt::ISODate)));
        QCOMPARE(whole(row["Administration"]), source->number);

        const Person& person =
            *std::find_if(subjects().cbegin(), subjects().cend(),
                          [&](const Person& p) { return p.details.constFirst() == source->code; });
        const QDate enrolled = ParseSolarHijriDate(person.details.at(7));
        QCOMPARE(row["Date"], enrolled.isValid()
                                  ? SolarHijriDate(enrolled.addDays(shift).startOfDay())
                                  : QString());
        const int age = whole(row["Sen"]);
        QCOMPARE(age, source->code == "S-1" ? 70 : source->code == "S-4" ? 89 : 90);
        // Nothing of the subject's own words, names or code, in any cell.
        for (const QString& cell : row.cells) {
            for (int detail : {0, 1, 2, 6})
                QVERIFY2(person.details.at(detail).isEmpty() ||
                             !cell.contains(person.details.at(detail)),
                         qPrintable(cell));
            QVERIFY2(!cell.contains(QStringLiteral("Farahani")), qPrintable(cell));
        }
    }
    QCOMPARE(pseudonyms.size(), subjects().size());
    QCOMPARE(QSet<QString>(pseudonyms.cbegin(), pseudonyms.cend()).size(), subjects().size());
    // The interval between a subject's two administrations is kept (the clock time too).
    const QStringList ofFirst{pseudonyms.value("S-1")};
    QList<QDateTime> moments;
    for (const Row& row : one) {
        if (row["Code"] == ofFirst.constFirst())
            moments << QDateTime::fromString(row["AdministeredAt"], Qt::ISODate);
    }
    QCOMPARE(moments.size(), 2);
    QCOMPARE(moments.at(0).daysTo(moments.at(1)), qint64(42));
    QCOMPARE(moments.at(1).time(), QTime(17, 45, 10));
    QCOMPARE(moments.at(1).offsetFromUtc(), 12600);

    // Coded, group and time columns keep only what they should hold (text formats).
    if (!first.endsWith(QLatin1String(".sav"))) {
        for (const Row& row : one) {
            const QString code = pseudonyms.key(row["Code"]);
            const QStringList expected = code == "S-1" ? QStringList{"زن", "متأهل", "10:30", "A"}
                                         : code == "S-2" ? QStringList{"سایر", "سایر", "", ""}
                                         : code == "S-3" ? QStringList{"مرد", "مجرد", "09:05", "B"}
                                                         : QStringList{"", "", "", ""};
            QCOMPARE((QStringList{row["Jens"], row["Taahol"], row["Time"], row["Group"]}),
                     expected);
        }
    }
}

// The pseudonyms come from a secret of the registry's own: another registry gives the same code
// another pseudonym and another shift, and a pseudonym is no plain hash of the code.
void TestDeidentify::pseudonymsAreTheRegistrysOwn()
{
    QStringList codes;
    QStringList moments;
    for (int registry = 0; registry < 2; ++registry) {
        TestHome home;
        writeSubjects();
        QCOMPARE(exported(home.file("out.csv")), QString());
        const QList<Row> rows = rowsOf(home.file("out.csv"));
        QVERIFY(!rows.isEmpty());
        codes << rows.constFirst()["Code"];
        moments << rows.constFirst()["AdministeredAt"];
        QCOMPARE(Fixture::rowCount(QStringLiteral("ExportSecret")), 1);
    }
    QVERIFY(codes.at(0) != codes.at(1));
    for (const QString& code : codes) {
        for (const QCryptographicHash::Algorithm algorithm :
             {QCryptographicHash::Md5, QCryptographicHash::Sha256, QCryptographicHash::Blake2b_256})
            QVERIFY(
                !QCryptographicHash::hash("S-1", algorithm).toHex().startsWith(code.toLatin1()));
    }
}

// The codebook beside the file: every variable with its label and type, the values of the coded
// ones; none for the names left out. A failed export leaves neither file.
void TestDeidentify::codebookListsEveryVariable()
{
    TestHome home;
    writeSubjects();
    QCOMPARE(exported(home.file("study.v2.csv")), QString());
    const QString codebook = home.file("study.v2.codebook.csv");
    QVERIFY(QFileInfo(codebook).isFile());
    QCOMPARE(QFile(codebook).permissions() & (QFile::ReadGroup | QFile::ReadOther),
             QFileDevice::Permissions());
    QString error;
    const QList<QStringList> lines = ExportReaders::readCsv(codebook, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(lines.constFirst(), (QStringList{"Variable", "Label", "Type", "Values"}));
    QStringList variables;
    for (int i = 1; i < lines.size(); ++i)
        variables << lines.at(i).constFirst();
    QCOMPARE(variables, deidentifiedHeader());
    const auto line = [&](const QString& name) { return lines.at(variables.indexOf(name) + 1); };
    QCOMPARE(line("Code"), (QStringList{"Code", "کد مستعار آزمودنی", "text", ""}));
    QCOMPARE(line("Jens"), (QStringList{"Jens", "جنس", "coded", "1=مرد; 2=زن; 0=سایر"}));
    QCOMPARE(line("q1"), (QStringList{"q1", "پرسش 1", "coded", "1=بلی; 0=خیر"}));
    QCOMPARE(line("Sen"), (QStringList{"Sen", "سن", "number", ""}));

    // A failure (the folder is gone) leaves no data file and no codebook.
    const QString missing = home.file("gone/out.csv");
    QVERIFY(!exported(missing).isEmpty());
    QVERIFY(!QFileInfo::exists(home.file("gone/out.codebook.csv")));
}

void TestDeidentify::researcherTakesOnlyDeidentifiedExports_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("deidentified");
    QTest::addColumn<bool>("allowed");
    using Role = Accounts::Role;
    QTest::newRow("researcher, identified") << int(Role::Researcher) << false << false;
    QTest::newRow("researcher, de-identified") << int(Role::Researcher) << true << true;
    QTest::newRow("clinician, identified") << int(Role::Clinician) << false << true;
    QTest::newRow("clinician, de-identified") << int(Role::Clinician) << true << true;
    QTest::newRow("operator, de-identified") << int(Role::Operator) << true << false;
}

// The action refuses an identified export to a researcher, and writes nothing.
void TestDeidentify::researcherTakesOnlyDeidentifiedExports()
{
    QFETCH(int, role);
    QFETCH(bool, deidentified);
    QFETCH(bool, allowed);
    TestHome home;
    writeSubjects();
    QVERIFY(signIn(Accounts::Role(role)));
    const auto signedOut = qScopeGuard([] { Accounts::signOut(); });
    Export action(Questionnaires::standard());
    action.setDeidentified(deidentified);
    const QString target = home.file("out.csv");
    const Failure failure = action.run(target, {});
    QCOMPARE(failure.kind == Failure::Kind::NotAllowed, !allowed);
    QCOMPARE(QFileInfo::exists(target), allowed);
    QCOMPARE(QFileInfo::exists(home.file("out.codebook.csv")), allowed && deidentified);
}

void TestDeidentify::theScreenGivesAResearcherADeidentifiedFile_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("format"); // as the export choices name it
    QTest::addColumn<QString>("name");
    using Role = Accounts::Role;
    QTest::newRow("researcher, CSV") << int(Role::Researcher) << "CSV (.csv)"
                                     << "r.csv";
    QTest::newRow("researcher, FHIR") << int(Role::Researcher) << "FHIR (.json)"
                                      << "r.json";
    QTest::newRow("clinician, FHIR") << int(Role::Clinician) << "FHIR (.json)"
                                     << "c.json";
}

// On the code finder's export: a researcher finds «بی‌نام» ticked and fixed and gets a
// de-identified file (with its codebook for a table); a clinician may leave it unticked and gets
// the names.
void TestDeidentify::theScreenGivesAResearcherADeidentifiedFile()
{
    QFETCH(int, role);
    QFETCH(QString, format);
    QFETCH(QString, name);
    const bool researcher = Accounts::Role(role) == Accounts::Role::Researcher;
    TestHome home;
    writeSubjects();
    QVERIFY(signIn(Accounts::Role(role)));
    const auto signedOut = qScopeGuard([] { Accounts::signOut(); });
    FrmCode screen;
    screen.show();
    const QString target = home.file(name);
    ModalDriver driver;
    driver
        .then([&](QWidget* dialog) {
            auto* deidentify = dialog->findChild<QCheckBox*>(QStringLiteral("ExportDeidentify"));
            QVERIFY(deidentify);
            QCOMPARE(deidentify->isChecked(), researcher);
            QCOMPARE(deidentify->isEnabled(), !researcher);
            auto* formats = dialog->findChild<QComboBox*>(QStringLiteral("ExportFormat"));
            formats->setCurrentIndex(formats->findText(format));
            QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        })
        .then([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(target);
            QMetaObject::invokeMethod(dialog, "accept");
        })
        .box();
    QTest::mouseClick(screen.findChild<QPushButton*>(QStringLiteral("CmdExport")), Qt::LeftButton);
    QTRY_VERIFY(driver.done());
    QVERIFY2(QFileInfo::exists(target), qPrintable(driver.lastText()));
    QCOMPARE(QFileInfo::exists(Deidentify::codebookPath(target)),
             researcher && name.endsWith(QLatin1String(".csv")));
    if (name.endsWith(QLatin1String(".csv"))) {
        QCOMPARE(rowsOf(target).constFirst().names, deidentifiedHeader());
        return;
    }
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonArray entries = QJsonDocument::fromJson(file.readAll())["entry"].toArray();
    int patients = 0;
    for (const QJsonValue& entry : entries) {
        const QJsonObject resource = entry["resource"].toObject();
        if (resource["resourceType"] != QStringLiteral("Patient"))
            continue;
        ++patients;
        QCOMPARE(resource.contains("name"), !researcher);
        QCOMPARE(resource["identifier"][0]["system"].toString(),
                 researcher ? QStringLiteral("urn:senvora:pseudonym")
                            : QStringLiteral("urn:senvora:subject-code"));
    }
    QCOMPARE(patients, subjects().size());
}

QTEST_MAIN(TestDeidentify)
#include "tst_deidentify.moc"
