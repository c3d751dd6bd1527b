/*
 * Reads scale definitions into Questionnaire objects through ScaleDefinition and checks the
 * results: scores, answered counts, bands, alerts and spoken text of the fixture scales. It also
 * checks that the built-in and a FHIR scale survive write and read with an unchanged checksum, and
 * the DefinitionProblem kind and field path for malformed definitions and for unusual files read
 * through ScaleStore::readFile. Fixtures are read from the SENVORA_TEST_SCALES folder. edited()
 * and setIn() change one member of a fixture's JSON to build each refused definition. Every
 * refusal must leave the target Questionnaire as it was.
 */
#include "data/ScaleStore.h"
#include "questionnaire/Questionnaires.h"
#include "questionnaire/ScaleDefinition.h"
#include "text/NumericText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// Scales read from files: the test scales score as computed by hand, the built-in scale written
// and read back is the same scale under the same checksum, and every kind of hostile definition
// is refused naming its field.
class TestScaleDefinition : public QObject
{
    Q_OBJECT

  private slots:
    void scoresOfTestScales_data();
    void scoresOfTestScales();
    void alertsOfAnswers();
    void spokenItemsNameTheirOptions_data();
    void spokenItemsNameTheirOptions();
    void fhirItemsKeepTheirCodesInOrder();
    void builtInScaleRoundTrips();
    void builtInScaleScoresAsKeyed();
    void canonicalFormIgnoresLayout();
    void refusals_data();
    void refusals();
    void hostileFiles_data();
    void hostileFiles();
};

namespace {

using Kind = DefinitionProblem::Kind;

QByteArray fixture(const QString& name)
{
    // The folder macro is a string literal joined to "/" at compile time.
    QFile file(QStringLiteral(SENVORA_TEST_SCALES "/") + name);
    // A missing fixture aborts the whole run, since no row that uses it could mean anything.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("no fixture %s", qPrintable(name));
    return file.readAll();
}

Questionnaire readFixture(const QString& name)
{
    Questionnaire scale;
    const DefinitionProblem problem = ScaleDefinition::read(fixture(name), &scale);
    // A DefinitionProblem tests true when the read was refused, so a refused fixture is fatal
    // here.
    if (problem)
        qFatal("fixture %s refused: %s %s", qPrintable(name), qPrintable(problem.field),
               qPrintable(problem.detail));
    return scale;
}

QStringList split(const QString& answers)
{
    // Empty parts are kept: "" gives one empty answer, and "1,,2" gives three answers, the middle
    // one unanswered.
    return answers.split(QLatin1Char(','));
}

// The fixture as a JSON object, changed by edit, as bytes.
QByteArray edited(const QString& name, const std::function<void(QJsonObject&)>& edit)
{
    // The JSON is parsed and written back compact, so the edited bytes differ in layout from the
    // fixture as well as in the edited member.
    QJsonObject root = QJsonDocument::fromJson(fixture(name)).object();
    edit(root);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Sets root[key][index][member] = value.
void setIn(QJsonObject& root, const QString& key, int index, const QString& member,
           const QJsonValue& value)
{
    // QJson arrays and objects are values, so the element must be written back into the array and
    // the array back into root, or the edit is lost. The index is 0-based, while problem field
    // paths count from 1: index 4 is reported as items[5].
    QJsonArray array = root.value(key).toArray();
    QJsonObject element = array.at(index).toObject();
    // An undefined value removes the member instead of setting it.
    if (value.isUndefined())
        element.remove(member);
    else
        element.insert(member, value);
    array.replace(index, element);
    root.insert(key, array);
}

} // namespace

void TestScaleDefinition::scoresOfTestScales_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("answers"); // comma separated, empty: unanswered
    QTest::addColumn<int>("score");
    QTest::addColumn<int>("answered");
    QTest::addColumn<QString>("band");
    // Every third item of yesno30 is keyed "no", so all "1" scores 20 and all "0" scores 10.
    const QString thirtyYes = QStringList(30, QStringLiteral("1")).join(QLatin1Char(','));
    const QString thirtyNo = QStringList(30, QStringLiteral("0")).join(QLatin1Char(','));
    // Every third item is keyed "no": 20 keyed yes, 10 keyed no.
    QTest::newRow("30 yes/no, all yes") << "yesno30.json" << thirtyYes << 20 << 30 << "middle";
    QTest::newRow("30 yes/no, all no") << "yesno30.json" << thirtyNo << 10 << 30 << "low";
    QTest::newRow("30 yes/no, 15 yes then unanswered")
        << "yesno30.json"
        << QStringList(15, QStringLiteral("1")).join(QLatin1Char(',')) +
               QString(15, QLatin1Char(','))
        << 10 << 15 << "low";
    QTest::newRow("30 yes/no, as keyed")
        << "yesno30.json"
        << "1,1,0,1,1,0,1,1,0,1,1,0,1,1,0,1,1,0,1,1,0,1,1,0,1,1,0,1,1,0" << 30 << 30 << "high";
    QTest::newRow("30 yes/no, none answered")
        << "yesno30.json" << QString(29, QLatin1Char(',')) << 0 << 0 << "low";
    // Values 0-3; item 4 in reverse (3 - value).
    QTest::newRow("4-point, all 3") << "fourpoint9.json"
                                    << "3,3,3,3,3,3,3,3,3" << 24 << 9 << "severe";
    QTest::newRow("4-point, all 0") << "fourpoint9.json"
                                    << "0,0,0,0,0,0,0,0,0" << 3 << 9 << "minimal";
    QTest::newRow("4-point, mixed, two unanswered")
        << "fourpoint9.json"
        << "1,2,3,0,1,2,3,," << 15 << 7 << "moderately severe";
    QTest::newRow("4-point, not an option") << "fourpoint9.json"
                                            << "4,x,,,,,,,1" << 1 << 3 << "minimal";
    // Item a: y 2 / n 0; b: a 0, b 1, c 4; c: 0-4 in reverse.
    QTest::newRow("per item, high") << "peritem.json"
                                    << "y,c,0" << 10 << 3 << "above";
    QTest::newRow("per item, mixed") << "peritem.json"
                                     << "y,c,1" << 9 << 3 << "above";
    QTest::newRow("per item, low") << "peritem.json"
                                   << "n,a,4" << 0 << 3 << "below";
    QTest::newRow("per item, code of another item") << "peritem.json"
                                                    << "c,y," << 0 << 2 << "below";
    QTest::newRow("FHIR, two answered") << "fhir-madeup3.json"
                                        << "LA6570-1,LA6571-9," << 5 << 2 << "some";
    QTest::newRow("FHIR, all lowest") << "fhir-madeup3.json"
                                      << "LA6568-5,LA6568-5,LA6568-5" << 0 << 3 << "none";
}

void TestScaleDefinition::scoresOfTestScales()
{
    QFETCH(QString, file);
    QFETCH(QString, answers);
    QFETCH(int, score);
    QFETCH(int, answered);
    QFETCH(QString, band);
    const Questionnaire scale = readFixture(file);
    // The same answers go to Questionnaire::score and to a QuestionnaireScorer, and both must
    // agree. The band is looked up from the expected score.
    QCOMPARE(scale.score(split(answers)), score);
    QuestionnaireScorer scorer(scale);
    QCOMPARE(scorer.score(split(answers)), score);
    QCOMPARE(scorer.score(split(answers)), score); // from what it remembered
    QCOMPARE(scale.answeredCount(split(answers)), answered);
    QCOMPARE(scale.bandText(score), band);
}

void TestScaleDefinition::alertsOfAnswers()
{
    const Questionnaire fourPoint = readFixture(QStringLiteral("fourpoint9.json"));
    const QString text = QStringLiteral("Ask about item 9 before the subject leaves.");
    // Item 9 above 0 raises the alert, 0 does not, and neither does an unanswered item 9.
    QCOMPARE(fourPoint.alertsFor(split("0,0,0,0,0,0,0,0,1")), QStringList{text});
    QCOMPARE(fourPoint.alertsFor(split("3,3,3,3,3,3,3,3,0")), QStringList{});
    QCOMPARE(fourPoint.alertsFor(split("3,3,3,3,3,3,3,3,")), QStringList{});
    const Questionnaire fhir = readFixture(QStringLiteral("fhir-madeup3.json"));
    // The FHIR alert is set off by the third answer. The same code in the first two places, or the
    // lowest option third, sets off nothing.
    QCOMPARE(fhir.alertsFor(split(",,LA6569-3")), QStringList{"Item three answered above zero."});
    QCOMPARE(fhir.alertsFor(split("LA6571-9,LA6571-9,LA6568-5")), QStringList{});
}

// Read aloud, a yes/no item is its text alone; any other item is followed by its own options.
void TestScaleDefinition::spokenItemsNameTheirOptions_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("item");
    // An empty file name stands for the built-in scale.
    QTest::newRow("the built-in yes/no scale") << QString() << 3;
    QTest::newRow("options of the whole scale") << QStringLiteral("fourpoint9.json") << 4;
    QTest::newRow("options of the item") << QStringLiteral("peritem.json") << 2;
}

void TestScaleDefinition::spokenItemsNameTheirOptions()
{
    QFETCH(QString, file);
    QFETCH(int, item);
    const Questionnaire scale = file.isEmpty() ? Questionnaires::standard() : readFixture(file);
    // The expected spoken form is the item text followed by each option label, all joined by
    // ".\n". For the built-in yes/no scale it is the text alone.
    QStringList expected{scale.itemText(item)};
    if (!file.isEmpty()) {
        for (const QuestionnaireOption& option : scale.optionsOf(item))
            expected << option.label;
        // More than two parts proves the options were actually appended.
        QVERIFY(expected.size() > 2);
    }
    QCOMPARE(scale.spokenItem(item), expected.join(QStringLiteral(".\n")));
    // An item number past the last gives an empty string.
    QCOMPARE(scale.spokenItem(scale.itemCount() + 1), QString());
}

void TestScaleDefinition::fhirItemsKeepTheirCodesInOrder()
{
    // linkId and optionsOf take 1-based item numbers, while items.at is 0-based: items.at(2) is
    // item 3, and optionsOf(2).at(3) is item 2's fourth option.
    const Questionnaire scale = readFixture(QStringLiteral("fhir-madeup3.json"));
    QCOMPARE(scale.id, QStringLiteral("madeup-3"));
    QCOMPARE(scale.version, QStringLiteral("2.1"));
    QCOMPARE(scale.itemCount(), 3); // the display and the computed total are passed over
    QCOMPARE(scale.linkId(1), QStringLiteral("/00000-2"));
    QCOMPARE(scale.linkId(3), QStringLiteral("/00000-4"));
    QCOMPARE(scale.items.at(2).code, QStringLiteral("00000-4"));
    QCOMPARE(scale.items.at(2).codeSystem, QStringLiteral("http://loinc.org"));
    QCOMPARE(scale.optionsOf(2).at(3).label, QStringLiteral("Nearly every day"));
    QCOMPARE(scale.bands.at(0).source, QStringLiteral("made up"));
    // Written in our format and read back, it is the same scale under the same checksum.
    Questionnaire again;
    // write followed by read must reproduce every compared member, so the FHIR source comes back
    // equal in the native format.
    QVERIFY(!ScaleDefinition::read(ScaleDefinition::write(scale), &again));
    QCOMPARE(again, scale);
}

void TestScaleDefinition::builtInScaleRoundTrips()
{
    const Questionnaire& builtIn = Questionnaires::standard();
    // The stored checksum must equal the one recomputed from the content.
    QCOMPARE(builtIn.checksum, ScaleDefinition::checksumOf(builtIn));
    Questionnaire read;
    const DefinitionProblem problem = ScaleDefinition::read(ScaleDefinition::write(builtIn), &read);
    QVERIFY2(!problem, qPrintable(problem.field));
    QCOMPARE(read.checksum, builtIn.checksum);
    QCOMPARE(read, builtIn);
    for (int item = 1; item <= 15; ++item) {
        // Written out, the built-in items take the linkIds "1" to "15".
        QCOMPARE(read.linkId(item), QString::number(item));
        QCOMPARE(read.itemText(item), builtIn.itemText(item)); // byte for byte
    }
}

// The built-in scale as options and reversed items scores every answer as its keyed answers did:
// one point per answer that reads as the same number as the key.
void TestScaleDefinition::builtInScaleScoresAsKeyed()
{
    const QStringList keys = split("0,1,1,1,0,1,0,1,1,1,0,1,0,1,1");
    // Covers empty, a leading blank, a decimal, non-numeric text, an out-of-range value, negative
    // zero, a plus sign and a non-Latin digit.
    const QStringList texts{"1", "0", "", " 1", "1.0", "abc", "2", "-0", "+1", "۱"};
    const Questionnaire& scale = Questionnaires::standard();
    for (int item = 1; item <= 15; ++item) {
        QCOMPARE(scale.keyedAnswer(item), keys.at(item - 1));
        for (const QString& answer : texts) {
            // The expected match is worked out with the same numericValue, and an empty answer
            // never matches. matchesKey and itemValue must then agree with it for every text.
            const bool keyed =
                !answer.isEmpty() && numericValue(answer) == numericValue(keys.at(item - 1));
            QCOMPARE(scale.matchesKey(item, answer), keyed);
            // A missing value counts as 0, so each answer scores 1 or 0.
            QCOMPARE(scale.itemValue(item, answer).value_or(0), keyed ? 1 : 0);
        }
    }
}

void TestScaleDefinition::canonicalFormIgnoresLayout()
{
    const QByteArray pretty = fixture(QStringLiteral("fourpoint9.json"));
    const QByteArray compact = QJsonDocument::fromJson(pretty).toJson(QJsonDocument::Compact);
    Questionnaire a;
    Questionnaire b;
    QVERIFY(!ScaleDefinition::read(pretty, &a));
    QVERIFY(!ScaleDefinition::read(compact, &b));
    QCOMPARE(a.checksum, b.checksum);
    // Pretty and compact bytes of the same definition must give one 64-character checksum, so
    // layout is not part of it.
    QCOMPARE(a.checksum.size(), 64);
    // One changed letter of one item is another checksum.
    Questionnaire c;
    QVERIFY(!ScaleDefinition::read(
        edited(QStringLiteral("fourpoint9.json"),
               [](QJsonObject& root) { setIn(root, "items", 2, "text", "پرسش ساختگی 3 "); }),
        &c));
    QVERIFY(c.checksum != a.checksum);
}

void TestScaleDefinition::refusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("field");
    const QString yn = QStringLiteral("yesno30.json");
    const QString four = QStringLiteral("fourpoint9.json");
    // An undefined value removes a top-level key, and any other value replaces it.
    const auto change = [](const QString& file, const QString& key, const QJsonValue& value) {
        return edited(file, [&](QJsonObject& root) {
            if (value.isUndefined())
                root.remove(key);
            else
                root.insert(key, value);
        });
    };
    QTest::newRow("no id") << change(yn, "id", QJsonValue::Undefined) << Kind::Missing << "id";
    // An empty id counts as missing, a blank inside it is invalid, and a number is the wrong type.
    QTest::newRow("empty id") << change(yn, "id", "") << Kind::Missing << "id";
    QTest::newRow("id with a blank") << change(yn, "id", "my scale") << Kind::Invalid << "id";
    QTest::newRow("id a number") << change(yn, "id", 7) << Kind::WrongType << "id";
    QTest::newRow("no version") << change(yn, "version", QJsonValue::Undefined) << Kind::Missing
                                << "version";
    QTest::newRow("no items") << change(yn, "items", QJsonArray()) << Kind::TooFew << "items";
    QTest::newRow("items not a list") << change(yn, "items", "q1") << Kind::WrongType << "items";
    QJsonArray many;
    // Each of the 100,000 items looks well formed, so only the count can refuse them.
    for (int i = 0; i < 100000; ++i)
        many.append(QJsonObject{{"linkId", QStringLiteral("q%1").arg(i)}, {"text", "?"}});
    QTest::newRow("100,000 items") << change(yn, "items", many) << Kind::TooMany << "items";
    QTest::newRow("duplicate linkId")
        << edited(yn, [](QJsonObject& root) { setIn(root, "items", 4, "linkId", "q2"); })
        << Kind::Duplicate << "items[5].linkId";
    QTest::newRow("missing linkId") << edited(yn, [](QJsonObject& root) {
        setIn(root, "items", 0, "linkId", QJsonValue::Undefined);
    }) << Kind::Missing << "items[1].linkId";
    QTest::newRow("unknown member")
        << edited(yn, [](QJsonObject& root) { setIn(root, "items", 1, "revers", true); })
        << Kind::Unknown << "items[2].revers";
    QTest::newRow("option without value") << edited(four, [](QJsonObject& root) {
        setIn(root, "options", 1, "value", QJsonValue::Undefined);
    }) << Kind::Missing << "options[2].value";
    QTest::newRow("value as text")
        << edited(four, [](QJsonObject& root) { setIn(root, "options", 1, "value", "1"); })
        << Kind::WrongType << "options[2].value";
    QTest::newRow("value not whole")
        << edited(four, [](QJsonObject& root) { setIn(root, "options", 1, "value", 1.5); })
        << Kind::NotWholeNumber << "options[2].value";
    // 1e300 is reported as not whole, the same kind as 1.5, since it cannot be held as a whole
    // number.
    QTest::newRow("value huge") << edited(four, [](QJsonObject& root) {
        setIn(root, "options", 1, "value", 1e300);
    }) << Kind::NotWholeNumber << "options[2].value";
    QTest::newRow("duplicate option code")
        << edited(four, [](QJsonObject& root) { setIn(root, "options", 1, "code", "0"); })
        << Kind::Duplicate << "options[2].code";
    QTest::newRow("one option") << change(four, "options",
                                          QJsonArray{QJsonObject{{"label", "only"}, {"value", 0}}})
                                << Kind::TooFew << "options";
    // With the scale-wide options removed, item 1 has none, so the problem is reported on that
    // item.
    QTest::newRow("no options anywhere")
        << change(four, "options", QJsonValue::Undefined) << Kind::Missing << "items[1].options";
    QTest::newRow("bands overlap")
        << edited(four, [](QJsonObject& root) { setIn(root, "bands", 2, "from", 9); })
        << Kind::BandsOverlap << "bands[3].from";
    QTest::newRow("bands gap") << edited(four, [](QJsonObject& root) {
        setIn(root, "bands", 2, "from", 11);
    }) << Kind::BandsGap << "bands[3].from";
    QTest::newRow("bands short of the highest score")
        << edited(four, [](QJsonObject& root) { setIn(root, "bands", 4, "to", 26); })
        << Kind::BandsGap << "bands[5].to";
    QTest::newRow("bands past the highest score")
        << edited(four, [](QJsonObject& root) { setIn(root, "bands", 4, "to", 30); })
        << Kind::BandsOverlap << "bands[5].to";
    QTest::newRow("band from as text")
        << edited(four, [](QJsonObject& root) { setIn(root, "bands", 0, "from", "0"); })
        << Kind::WrongType << "bands[1].from";
    QTest::newRow("alert on no item")
        << edited(four, [](QJsonObject& root) { setIn(root, "alerts", 0, "item", "i10"); })
        << Kind::NoSuchItem << "alerts[1].item";
    QTest::newRow("alert condition")
        << edited(four, [](QJsonObject& root) { setIn(root, "alerts", 0, "when", "value >> 0"); })
        << Kind::Invalid << "alerts[1].when";
    QTest::newRow("text with a control character")
        << change(four, "title", QStringLiteral("a\u0001b")) << Kind::Invalid << "title";
    // A well-formed checksum that does not match the content is refused.
    QTest::newRow("checksum of other content")
        << change(four, "checksum", QString(64, QLatin1Char('0'))) << Kind::ChecksumDiffers
        << "checksum";
    // Only the kind is checked for this row, since refusals() skips the field when a TooDeep row
    // expects no field.
    QTest::newRow("deep nesting") << QByteArray(100000, '[') << Kind::TooDeep << "";
    QTest::newRow("not JSON") << QByteArray("{\"format\": ") << Kind::NotJson << "";
    QTest::newRow("invalid UTF-8")
        << QByteArray("{\"format\":\"senvora-scale/1\",\"id\":\"a\xff\"}") << Kind::NotUtf8 << "";
    QTest::newRow("neither format") << QByteArray("{\"id\":\"x\"}") << Kind::NotAScale << "format";
    QTest::newRow("a list") << QByteArray("[1,2]") << Kind::NotAScale << "format";
    // One byte over the limit is refused on size alone, before any parsing.
    QTest::newRow("larger than a definition")
        << QByteArray(ScaleDefinition::MaximumBytes + 1, ' ') << Kind::TooLarge << "";
    // FHIR.
    const QString fhir = QStringLiteral("fhir-madeup3.json");
    // Edits entry 1 of the first top-level item's item list, copying each changed level back up.
    // The expected fields name it item[linkId=/00000-2], which is the scale's item 1.
    const auto firstQuestion = [](QJsonObject& root, const QString& member,
                                  const QJsonValue& value) {
        QJsonArray top = root.value("item").toArray();
        QJsonObject group = top.at(0).toObject();
        QJsonArray items = group.value("item").toArray();
        QJsonObject question = items.at(1).toObject();
        question.insert(member, value);
        items.replace(1, question);
        group.insert("item", items);
        top.replace(0, group);
        root.insert("item", top);
    };
    // A part of our band or alert extension, as the first such extension holds it.
    const auto ourPart = [](QJsonObject& root, const QString& url, const QString& part,
                            const QJsonObject& value) {
        QJsonArray extensions = root.value("extension").toArray();
        for (qsizetype i = 0; i < extensions.size(); ++i) {
            QJsonObject extension = extensions.at(i).toObject();
            if (extension.value("url") != url)
                continue;
            QJsonArray parts = extension.value("extension").toArray();
            QJsonObject replaced = value;
            replaced.insert("url", part);
            for (qsizetype j = 0; j < parts.size(); ++j) {
                if (parts.at(j).toObject().value("url") == part)
                    parts.replace(j, replaced);
            }
            extension.insert("extension", parts);
            extensions.replace(i, extension);
            root.insert("extension", extensions);
            return;
        }
    };
    QTest::newRow("FHIR band source with a line break") << edited(fhir, [&](QJsonObject& root) {
        ourPart(root, "urn:senvora:fhir:scale-band", "source", {{"valueString", "made up\n"}});
    }) << Kind::Invalid << "urn:senvora:fhir:scale-band[1].source";
    QTest::newRow("FHIR alert text a number") << edited(fhir, [&](QJsonObject& root) {
        ourPart(root, "urn:senvora:fhir:scale-alert", "text", {{"valueInteger", 3}});
    }) << Kind::WrongType << "urn:senvora:fhir:scale-alert[1].text";
    // Free text, a date and an enableWhen condition each make the question unscorable, and the
    // problem names its linkId.
    QTest::newRow("FHIR free text")
        << edited(fhir, [&](QJsonObject& root) { firstQuestion(root, "type", "string"); })
        << Kind::Unscorable << "item[linkId=/00000-2]";
    QTest::newRow("FHIR date") << edited(fhir, [&](QJsonObject& root) {
        firstQuestion(root, "type", "date");
    }) << Kind::Unscorable << "item[linkId=/00000-2]";
    QTest::newRow("FHIR enableWhen") << edited(fhir, [&](QJsonObject& root) {
        firstQuestion(root, "enableWhen",
                      QJsonArray{QJsonObject{{"question", "/00000-3"},
                                             {"operator", "exists"},
                                             {"answerBoolean", true}}});
    }) << Kind::Unscorable << "item[linkId=/00000-2]";
    QTest::newRow("FHIR option without score") << edited(fhir, [&](QJsonObject& root) {
        firstQuestion(root, "answerOption",
                      QJsonArray{QJsonObject{{"valueCoding", QJsonObject{{"code", "a"}}}},
                                 QJsonObject{{"valueCoding", QJsonObject{{"code", "b"}}}}});
    }) << Kind::Missing << "item[linkId=/00000-2].answerOption[1].ordinalValue";
    QTest::newRow("FHIR duplicate linkId")
        << edited(fhir, [&](QJsonObject& root) { firstQuestion(root, "linkId", "/00000-3"); })
        << Kind::Duplicate << "items[2].linkId";
    QTest::newRow("FHIR without version")
        << change(fhir, "version", QJsonValue::Undefined) << Kind::Missing << "version";
    QJsonObject nested{{"type", "choice"}, {"linkId", "deep"}, {"text", "?"}};
    // Wraps the choice question in 30 groups. The file stays small, so only its depth can refuse
    // it.
    for (int level = 0; level < 30; ++level)
        nested = QJsonObject{{"type", "group"},
                             {"linkId", QStringLiteral("g%1").arg(level)},
                             {"item", QJsonArray{nested}}};
    QTest::newRow("FHIR groups nested too deep")
        << change(fhir, "item", QJsonArray{nested}) << Kind::TooDeep << "";
}

void TestScaleDefinition::refusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Kind, kind);
    QFETCH(QString, field);
    Questionnaire scale;
    // A marker id that must survive the failed read, proving a refusal leaves the target
    // unchanged.
    scale.id = QStringLiteral("untouched");
    const DefinitionProblem problem = ScaleDefinition::read(bytes, &scale);
    // Kinds are compared as ints so a mismatch prints as numbers.
    QCOMPARE(int(problem.kind), int(kind));
    if (!field.isEmpty() || kind != Kind::TooDeep)
        QCOMPARE(problem.field, field);
    QCOMPARE(scale.id, QStringLiteral("untouched"));
}

void TestScaleDefinition::hostileFiles_data()
{
    QTest::addColumn<QString>("make"); // what stands under the name
    QTest::addColumn<Kind>("kind");
    QTest::newRow("missing") << "missing" << Kind::Unreadable;
    QTest::newRow("folder") << "folder" << Kind::NotRegularFile;
    QTest::newRow("FIFO") << "fifo" << Kind::NotRegularFile;
    QTest::newRow("device") << "device" << Kind::NotRegularFile;
    QTest::newRow("100 MB") << "large" << Kind::TooLarge;
    QTest::newRow("invalid UTF-8") << "latin1" << Kind::NotUtf8;
}

void TestScaleDefinition::hostileFiles()
{
    QFETCH(QString, make);
    QFETCH(Kind, kind);
    // The temporary folder and everything made in it are removed when the test ends.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("scale.json"));
    if (make == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("scale.json")));
    if (make == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    if (make == QLatin1String("device"))
        path = QStringLiteral("/dev/zero");
    if (make == QLatin1String("large") || make == QLatin1String("latin1")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (make == QLatin1String("large"))
            QVERIFY(file.resize(100 * 1024 * 1024));
        else
            file.write(QStringLiteral("{\"title\":\"é\"}").toLatin1());
    }
    Questionnaire scale;
    const DefinitionProblem problem = ScaleStore::readFile(path, &scale); // never waits on a FIFO
    QCOMPARE(int(problem.kind), int(kind));
    // Whatever the refusal, no items are read into the scale.
    QVERIFY(scale.items.isEmpty());
}

// No widgets are used, so no GUI application object is needed.
QTEST_GUILESS_MAIN(TestScaleDefinition)
#include "tst_scaledefinition.moc"
