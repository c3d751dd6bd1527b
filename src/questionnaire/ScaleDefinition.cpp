/*
 * Writes a scale as a JSON definition and reads one back, holding it to the rules every scale
 * keeps. Writing builds the object without its checksum; that object gives both the indented file
 * and the compact canonical text whose SHA-256 digest is the checksum. Reading goes in stages: the
 * raw bytes are checked for size, UTF-8 and nesting, then parsed, then read by OurFormat (or, for
 * a FHIR Questionnaire resource, by FhirQuestionnaire), then checked by check(). Last, the
 * checksum is computed from the result and compared with any the file gave. Each stage returns the
 * first DefinitionProblem met, and the caller's scale is written only when every stage passes.
 */
#include "questionnaire/ScaleDefinition.h"

#include "questionnaire/FhirQuestionnaire.h"
#include "questionnaire/JsonFields.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>

namespace ScaleDefinition {

using Kind = DefinitionProblem::Kind;

namespace {

// ---- writing ------------------------------------------------------------------------------

QJsonArray optionsJson(const QList<QuestionnaireOption>& options)
{
    // Every option is written with its code, even one that is only its value as text, so reading
    // it back gives the same codes.
    QJsonArray written;
    for (const QuestionnaireOption& option : options)
        written.append(QJsonObject{{QStringLiteral("code"), option.code},
                                   {QStringLiteral("label"), option.label},
                                   {QStringLiteral("value"), option.value}});
    return written;
}

QJsonObject itemJson(const Questionnaire& scale, int number)
{
    const QuestionnaireItem& item = scale.items.at(number - 1);
    // linkId() falls back to the item's number as text, so every item is written with a linkId
    // even when none was set.
    QJsonObject written{{QStringLiteral("linkId"), scale.linkId(number)},
                        {QStringLiteral("text"), item.text}};
    if (!item.code.isEmpty())
        written.insert(QStringLiteral("code"),
                       QJsonObject{{QStringLiteral("system"), item.codeSystem},
                                   {QStringLiteral("code"), item.code}});
    // An item keyed without options is written with the options its key gives it.
    if (!item.options.isEmpty() || (scale.options.isEmpty() && !item.keyed.isEmpty()))
        written.insert(QStringLiteral("options"), optionsJson(scale.optionsOf(number)));
    // Written only when set; reading an absent reverse gives false through flag().
    if (item.reverse)
        written.insert(QStringLiteral("reverse"), true);
    return written;
}

QJsonObject bandJson(const QuestionnaireBand& band)
{
    QJsonObject written{{QStringLiteral("from"), band.lowest},
                        {QStringLiteral("to"), band.highest},
                        {QStringLiteral("text"), band.text}};
    if (!band.source.isEmpty())
        written.insert(QStringLiteral("source"), band.source);
    return written;
}

QJsonObject withoutChecksum(const Questionnaire& scale)
{
    // These member names are the ones OurFormat::read accepts, so a written definition reads back;
    // checksum is never among them, which lets canonical() hash everything else.
    QJsonObject written{{QStringLiteral("format"), Format},
                        {QStringLiteral("id"), scale.id},
                        {QStringLiteral("version"), scale.version},
                        {QStringLiteral("title"), scale.title},
                        {QStringLiteral("shortName"), scale.shortName},
                        {QStringLiteral("reportTitle"), scale.reportTitle}};
    if (!scale.instruction.isEmpty())
        written.insert(QStringLiteral("instruction"), scale.instruction);
    // This format has no keyed member, which is why itemJson() gives a keyed item explicit options
    // when the scale has none.
    if (!scale.options.isEmpty())
        written.insert(QStringLiteral("options"), optionsJson(scale.options));
    QJsonArray items;
    for (int number = 1; number <= scale.itemCount(); ++number)
        items.append(itemJson(scale, number));
    written.insert(QStringLiteral("items"), items);
    QJsonArray bands;
    for (const QuestionnaireBand& band : scale.bands)
        bands.append(bandJson(band));
    // Empty bands and alerts are left out; reading treats an absent array as empty, so the round
    // trip is the same.
    if (!bands.isEmpty())
        written.insert(QStringLiteral("bands"), bands);
    QJsonArray alerts;
    for (const QuestionnaireAlert& alert : scale.alerts)
        alerts.append(QJsonObject{{QStringLiteral("item"), alert.linkId},
                                  {QStringLiteral("when"), alert.condition()},
                                  {QStringLiteral("text"), alert.text}});
    if (!alerts.isEmpty())
        written.insert(QStringLiteral("alerts"), alerts);
    return written;
}

// ---- reading our format --------------------------------------------------------------------

class OurFormat
{
  public:
    DefinitionProblem read(const QJsonObject& root, Questionnaire* scale);

  private:
    QList<QuestionnaireOption> options(const QJsonObject& object, const QString& path);
    QuestionnaireItem item(const QJsonValue& value, const QString& path);
    QuestionnaireBand band(const QJsonValue& value, const QString& path);
    QuestionnaireAlert alert(const QJsonValue& value, const QString& path);

    // Holds the first problem of the whole read; each helper below keeps reading after a failure,
    // and read() reports it at the end.
    JsonFields fields_;
};

QList<QuestionnaireOption> OurFormat::options(const QJsonObject& object, const QString& parent)
{
    const QString field = JsonFields::path(parent, QStringLiteral("options"));
    const QJsonArray given = fields_.array(object, QStringLiteral("options"), parent, false);
    // The count is checked before any element is read, so an over-long array is refused without
    // walking it.
    if (given.size() > MaximumOptions) {
        fields_.fail(Kind::TooMany, field, QString::number(MaximumOptions));
        return {};
    }
    QList<QuestionnaireOption> read;
    // The loop stops once anything has failed, so only the first faulty option is named.
    for (qsizetype i = 0; i < given.size() && !fields_.failed(); ++i) {
        const QString path = JsonFields::element(field, i);
        const QJsonObject option = fields_.object(given.at(i), path);
        fields_.onlyKnown(option, {"code", "label", "value"}, path);
        QuestionnaireOption one;
        one.label = fields_.text(option, QStringLiteral("label"), path, true, LabelLength);
        one.value =
            fields_.whole(option, QStringLiteral("value"), path, 0, MaximumValue).value_or(0);
        // Without a code, an option is stored as its value.
        one.code = option.contains(QStringLiteral("code"))
                       ? fields_.text(option, QStringLiteral("code"), path, true, NameLength)
                       : QString::number(one.value);
        read << one;
    }
    return read;
}

QuestionnaireItem OurFormat::item(const QJsonValue& value, const QString& path)
{
    QuestionnaireItem read;
    const QJsonObject item = fields_.object(value, path);
    // keyed is not among these members, so an item read here takes its options from its own
    // options or the scale's; checkItems() refuses an item with neither.
    fields_.onlyKnown(item, {"linkId", "text", "code", "options", "reverse"}, path);
    read.linkId = fields_.text(item, QStringLiteral("linkId"), path, true, NameLength);
    read.text = fields_.text(item, QStringLiteral("text"), path, true, ItemTextLength, true);
    // The code object is optional, but once it is given its code member is required; its system is
    // not.
    if (item.contains(QStringLiteral("code"))) {
        const QString codePath = JsonFields::path(path, QStringLiteral("code"));
        const QJsonObject code = fields_.object(item.value(QStringLiteral("code")), codePath);
        fields_.onlyKnown(code, {"system", "code"}, codePath);
        read.codeSystem =
            fields_.text(code, QStringLiteral("system"), codePath, false, TitleLength);
        read.code = fields_.text(code, QStringLiteral("code"), codePath, true, NameLength);
    }
    read.options = options(item, path);
    read.reverse = fields_.flag(item, QStringLiteral("reverse"), path);
    return read;
}

QuestionnaireBand OurFormat::band(const QJsonValue& value, const QString& path)
{
    const QJsonObject band = fields_.object(value, path);
    fields_.onlyKnown(band, {"from", "to", "text", "source"}, path);
    // Bounds may reach the highest total any definition could have, MaximumItems items at
    // MaximumValue each; checkBands() then holds them to this scale's own range.
    const int highestScore = MaximumItems * MaximumValue;
    QuestionnaireBand read{
        fields_.whole(band, QStringLiteral("from"), path, 0, highestScore).value_or(0),
        fields_.whole(band, QStringLiteral("to"), path, 0, highestScore).value_or(0),
        fields_.text(band, QStringLiteral("text"), path, true, TitleLength)};
    read.source = fields_.text(band, QStringLiteral("source"), path, false, LongTextLength);
    return read;
}

QuestionnaireAlert OurFormat::alert(const QJsonValue& value, const QString& path)
{
    const QJsonObject alert = fields_.object(value, path);
    fields_.onlyKnown(alert, {"item", "when", "text"}, path);
    const QString linkId = fields_.text(alert, QStringLiteral("item"), path, true, NameLength);
    const QString when = fields_.text(alert, QStringLiteral("when"), path, true, NameLength);
    QuestionnaireAlert read;
    // The condition is parsed only while nothing has failed, so a bad "when" is reported, with its
    // text as detail, only when it is the first problem.
    if (!fields_.failed()) {
        if (const auto condition = QuestionnaireAlert::withCondition(when))
            read = *condition;
        else
            fields_.fail(Kind::Invalid, JsonFields::path(path, QStringLiteral("when")), when);
    }
    read.linkId = linkId;
    read.text = fields_.text(alert, QStringLiteral("text"), path, true, LongTextLength, true);
    return read;
}

DefinitionProblem OurFormat::read(const QJsonObject& root, Questionnaire* scale)
{
    // "format" is accepted here but not read; ScaleDefinition::read has already matched it to
    // choose this reader.
    fields_.onlyKnown(root,
                      {"format", "id", "version", "title", "shortName", "reportTitle",
                       "instruction", "options", "items", "bands", "alerts", "checksum"},
                      {});
    Questionnaire read;
    read.id = fields_.text(root, QStringLiteral("id"), {}, true, NameLength);
    read.version = fields_.text(root, QStringLiteral("version"), {}, true, NameLength);
    read.title = fields_.text(root, QStringLiteral("title"), {}, true, TitleLength);
    read.shortName = fields_.text(root, QStringLiteral("shortName"), {}, false, NameLength);
    read.reportTitle = fields_.text(root, QStringLiteral("reportTitle"), {}, false, TitleLength);
    read.instruction =
        fields_.text(root, QStringLiteral("instruction"), {}, false, LongTextLength, true);
    read.options = options(root, {});
    const QJsonArray items = fields_.array(root, QStringLiteral("items"), {}, true);
    // An over-long items array fails here, and the loop below then reads no item, since it stops
    // once fields_ has failed.
    if (items.size() > MaximumItems)
        fields_.fail(Kind::TooMany, QStringLiteral("items"), QString::number(MaximumItems));
    for (qsizetype i = 0; i < items.size() && !fields_.failed(); ++i)
        read.items << item(items.at(i), JsonFields::element(QStringLiteral("items"), i));
    const QJsonArray bands = fields_.array(root, QStringLiteral("bands"), {}, false);
    if (bands.size() > MaximumItems * MaximumValue)
        fields_.fail(Kind::TooMany, QStringLiteral("bands"));
    for (qsizetype i = 0; i < bands.size() && !fields_.failed(); ++i)
        read.bands << band(bands.at(i), JsonFields::element(QStringLiteral("bands"), i));
    const QJsonArray alerts = fields_.array(root, QStringLiteral("alerts"), {}, false);
    if (alerts.size() > MaximumItems)
        fields_.fail(Kind::TooMany, QStringLiteral("alerts"), QString::number(MaximumItems));
    for (qsizetype i = 0; i < alerts.size() && !fields_.failed(); ++i)
        read.alerts << alert(alerts.at(i), JsonFields::element(QStringLiteral("alerts"), i));
    read.checksum = fields_.text(root, QStringLiteral("checksum"), {}, false, NameLength);
    // Any problem met on the way is returned before defaults are filled in and before anything is
    // written to scale.
    if (fields_.failed())
        return fields_.problem();
    // A missing shortName falls back to the id, and a missing reportTitle to the title.
    if (read.shortName.isEmpty())
        read.shortName = read.id;
    if (read.reportTitle.isEmpty())
        read.reportTitle = read.title;
    *scale = read;
    return DefinitionProblem::none();
}

// ---- the rules every definition keeps ------------------------------------------------------

// An id or a version: ASCII letters, digits, dots, underscores and hyphens.
bool isName(const QString& text)
{
    // Must begin with a letter or digit, so ".x" or "-1" is refused; the caller checks the length.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    return name.match(text).hasMatch();
}

// A linkId: a name, which may also hold slashes as the form libraries' linkIds do ("/44250-9").
bool isLinkId(const QString& text)
{
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9/][A-Za-z0-9._/-]*$"));
    // Unlike isName, a slash may begin it, and the length is checked here.
    return name.match(text).hasMatch() && text.size() <= NameLength;
}

DefinitionProblem checkOptions(const QList<QuestionnaireOption>& options, const QString& field)
{
    // Counts are checked here as well because check() may be given a scale that did not come
    // through OurFormat's own count checks.
    if (options.size() < MinimumOptions)
        return DefinitionProblem::of(Kind::TooFew, field, QString::number(MinimumOptions));
    if (options.size() > MaximumOptions)
        return DefinitionProblem::of(Kind::TooMany, field, QString::number(MaximumOptions));
    QSet<QString> codes;
    for (qsizetype i = 0; i < options.size(); ++i) {
        const QString path = JsonFields::element(field, i);
        // An option with an empty code could never be chosen, since chosen() treats an empty
        // answer as no answer.
        if (options.at(i).code.isEmpty())
            return DefinitionProblem::of(Kind::Missing, path + QStringLiteral(".code"));
        // Codes compare as exact text; the first repeated code is given as detail.
        if (codes.contains(options.at(i).code))
            return DefinitionProblem::of(Kind::Duplicate, path + QStringLiteral(".code"),
                                         options.at(i).code);
        if (options.at(i).value < 0 || options.at(i).value > MaximumValue)
            return DefinitionProblem::of(Kind::NotWholeNumber, path + QStringLiteral(".value"),
                                         QStringLiteral("0..%1").arg(MaximumValue));
        codes << options.at(i).code;
    }
    return DefinitionProblem::none();
}

DefinitionProblem checkItems(const Questionnaire& scale)
{
    if (scale.items.isEmpty())
        return DefinitionProblem::of(Kind::TooFew, QStringLiteral("items"), QStringLiteral("1"));
    if (scale.itemCount() > MaximumItems)
        return DefinitionProblem::of(Kind::TooMany, QStringLiteral("items"),
                                     QString::number(MaximumItems));
    if (!scale.options.isEmpty())
        if (auto problem = checkOptions(scale.options, QStringLiteral("options")))
            return problem;
    QSet<QString> linkIds;
    for (int number = 1; number <= scale.itemCount(); ++number) {
        const QString path = JsonFields::element(QStringLiteral("items"), number - 1);
        const QuestionnaireItem& item = scale.items.at(number - 1);
        // linkId() gives the item's number when it has no linkId, e.g. "3", which passes isLinkId.
        const QString linkId = scale.linkId(number);
        if (!isLinkId(linkId))
            return DefinitionProblem::of(Kind::Invalid, path + QStringLiteral(".linkId"), linkId);
        // Unique linkIds let itemNumber(), and through it each alert, find exactly one item.
        if (linkIds.contains(linkId))
            return DefinitionProblem::of(Kind::Duplicate, path + QStringLiteral(".linkId"), linkId);
        linkIds << linkId;
        if (item.text.trimmed().isEmpty())
            return DefinitionProblem::of(Kind::Missing, path + QStringLiteral(".text"));
        // Each item needs options of its own, the scale's, or a key for the yes/no pair; otherwise
        // optionsOf() would offer nothing to answer.
        if (item.options.isEmpty() && scale.options.isEmpty() && item.keyed.isEmpty())
            return DefinitionProblem::of(Kind::Missing, path + QStringLiteral(".options"));
        if (!item.options.isEmpty())
            if (auto problem = checkOptions(item.options, path + QStringLiteral(".options")))
                return problem;
    }
    return DefinitionProblem::none();
}

// Ascending, each starting right after the one before, from the lowest to the highest score.
DefinitionProblem checkBands(const Questionnaire& scale)
{
    // lowestScore() and highestScore() come from the items' options, which is why check() runs
    // this only after checkItems() has passed.
    int expected = scale.lowestScore();
    for (qsizetype i = 0; i < scale.bands.size(); ++i) {
        const QuestionnaireBand& band = scale.bands.at(i);
        const QString path = JsonFields::element(QStringLiteral("bands"), i);
        if (band.text.trimmed().isEmpty())
            return DefinitionProblem::of(Kind::Missing, path + QStringLiteral(".text"));
        if (band.highest < band.lowest)
            return DefinitionProblem::of(Kind::BandsOverlap, path + QStringLiteral(".to"),
                                         QString::number(band.highest));
        // With scores 0 to 15 and bands 0-4 and 4-15, the second band starts at 4 where 5 was
        // expected, an overlap reported with "4".
        if (band.lowest < expected)
            return DefinitionProblem::of(Kind::BandsOverlap, path + QStringLiteral(".from"),
                                         QString::number(band.lowest));
        // With bands 0-4 and 6-15, the second band starts at 6 where 5 was expected, a gap
        // reported with the expected "5".
        if (band.lowest > expected)
            return DefinitionProblem::of(Kind::BandsGap, path + QStringLiteral(".from"),
                                         QString::number(expected));
        expected = band.highest + 1;
    }
    // The last band must end at the highest score: with a top of 15, ending at 14 is a gap and
    // ending at 16 an overlap, both named at the last band's to with "15". An empty list of bands
    // passes.
    if (!scale.bands.isEmpty() && expected - 1 != scale.highestScore())
        return DefinitionProblem::of(
            expected - 1 < scale.highestScore() ? Kind::BandsGap : Kind::BandsOverlap,
            JsonFields::element(QStringLiteral("bands"), scale.bands.size() - 1) +
                QStringLiteral(".to"),
            QString::number(scale.highestScore()));
    return DefinitionProblem::none();
}

DefinitionProblem checkAlerts(const Questionnaire& scale)
{
    for (qsizetype i = 0; i < scale.alerts.size(); ++i) {
        const QString path = JsonFields::element(QStringLiteral("alerts"), i);
        // An alert must name an existing item by linkId, which includes the numbered fallback of
        // an item without one.
        if (scale.itemNumber(scale.alerts.at(i).linkId) == 0)
            return DefinitionProblem::of(Kind::NoSuchItem, path + QStringLiteral(".item"),
                                         scale.alerts.at(i).linkId);
        if (scale.alerts.at(i).text.trimmed().isEmpty())
            return DefinitionProblem::of(Kind::Missing, path + QStringLiteral(".text"));
    }
    return DefinitionProblem::none();
}

// Bytes before JSON: the size, UTF-8 (a byte-order mark allowed) and the depth of nesting.
DefinitionProblem checkBytes(const QByteArray& bytes)
{
    // Size comes first, so nothing larger is decoded or scanned.
    if (bytes.size() > MaximumBytes)
        return DefinitionProblem::of(Kind::TooLarge, {}, QString::number(MaximumBytes));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(bytes);
    // Any bytes that are not valid UTF-8 set hasError(), and the definition is refused before
    // parsing.
    if (utf8.hasError())
        return DefinitionProblem::of(Kind::NotUtf8, {});
    // Counted outside strings, before the parser recurses into it.
    int depth = 0;
    bool inString = false;
    // Scans bytes, not characters: every byte of a multi-byte UTF-8 character is above 0x7F, so
    // none can be taken for a quote, brace or bracket.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (inString) {
            // A backslash skips the byte after it, so an escaped quote does not end the string,
            // and brackets inside strings are never counted.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            // Refused as soon as the running depth passes the bound, so deeply nested text never
            // reaches the parser.
            if (++depth > 2 * MaximumDepth + 8)
                return DefinitionProblem::of(Kind::TooDeep, {},
                                             QString::number(2 * MaximumDepth + 8));
        } else if (c == '}' || c == ']') {
            // Closers are not matched to openers; unbalanced text is left for the parser to
            // refuse.
            --depth;
        }
    }
    return DefinitionProblem::none();
}

} // namespace

QJsonObject toJson(const Questionnaire& scale)
{
    QJsonObject written = withoutChecksum(scale);
    // A scale without a checksum is written without one.
    if (!scale.checksum.isEmpty())
        written.insert(QStringLiteral("checksum"), scale.checksum);
    return written;
}

QByteArray write(const Questionnaire& scale)
{
    return QJsonDocument(toJson(scale)).toJson(QJsonDocument::Indented);
}

QByteArray canonical(const Questionnaire& scale)
{
    // The checksum is taken over this compact text without the checksum member, so it never
    // depends on itself or on indentation.
    return QJsonDocument(withoutChecksum(scale)).toJson(QJsonDocument::Compact);
}

QString checksumOf(const Questionnaire& scale)
{
    // The 32-byte SHA-256 digest, written as 64 lowercase hexadecimal characters.
    return QString::fromLatin1(
        QCryptographicHash::hash(canonical(scale), QCryptographicHash::Sha256).toHex());
}

DefinitionProblem check(const Questionnaire& scale)
{
    // An empty id also fails isName and is reported as Missing; any other unfit id is reported as
    // Invalid, with the id as detail.
    if (!isName(scale.id) || scale.id.size() > NameLength)
        return DefinitionProblem::of(scale.id.isEmpty() ? Kind::Missing : Kind::Invalid,
                                     QStringLiteral("id"), scale.id);
    if (!isName(scale.version) || scale.version.size() > NameLength)
        return DefinitionProblem::of(scale.version.isEmpty() ? Kind::Missing : Kind::Invalid,
                                     QStringLiteral("version"), scale.version);
    if (scale.title.trimmed().isEmpty())
        return DefinitionProblem::of(Kind::Missing, QStringLiteral("title"));
    // Items come before bands, because the bands are measured against score bounds taken from the
    // items' options.
    if (auto problem = checkItems(scale))
        return problem;
    if (auto problem = checkBands(scale))
        return problem;
    return checkAlerts(scale);
}

DefinitionProblem read(const QByteArray& bytes, Questionnaire* scale)
{
    if (auto problem = checkBytes(bytes))
        return problem;
    // checkBytes allowed a UTF-8 byte-order mark; it is stripped here before the JSON parser sees
    // the text.
    const QByteArray text = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return DefinitionProblem::of(
            error.error == QJsonParseError::DeepNesting ? Kind::TooDeep : Kind::NotJson, {},
            QStringLiteral("%1 (%2)").arg(error.errorString()).arg(error.offset));
    // A document whose root is an array gives an empty object here, which names neither format and
    // so ends as NotAScale.
    const QJsonObject root = document.object();
    Questionnaire read;
    DefinitionProblem problem;
    if (root.value(QStringLiteral("format")) == Format)
        problem = OurFormat().read(root, &read);
    else if (root.value(QStringLiteral("resourceType")) == QStringLiteral("Questionnaire"))
        problem = FhirQuestionnaire::read(root, &read);
    else
        problem = DefinitionProblem::of(Kind::NotAScale, QStringLiteral("format"));
    // Both readers' results go through the same check(), so a FHIR definition keeps the same
    // rules.
    if (!problem)
        problem = check(read);
    if (problem)
        return problem;
    const QString given = read.checksum;
    // The checksum is always recomputed from what was read: a definition without one is accepted
    // and given it, while a given one that differs refuses the definition.
    read.checksum = checksumOf(read);
    if (!given.isEmpty() && given != read.checksum)
        return DefinitionProblem::of(Kind::ChecksumDiffers, QStringLiteral("checksum"), given);
    *scale = read;
    return DefinitionProblem::none();
}

} // namespace ScaleDefinition
