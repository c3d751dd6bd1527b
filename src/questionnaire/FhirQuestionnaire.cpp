/*
 * Turns a parsed FHIR Questionnaire into a Questionnaire, one field at a time, through JsonFields.
 * That object keeps the first problem it meets, and each step checks it and stops. read() takes
 * the id (or name), version and title, then walks the items depth first, then the band and alert
 * extensions. Only when nothing failed is the built scale copied out. The caller's scale is left
 * untouched otherwise. The short name and report title are copied from the id and title.
 */
#include "questionnaire/FhirQuestionnaire.h"

#include "questionnaire/JsonFields.h"
#include "questionnaire/ScaleDefinition.h"

#include <QJsonArray>

namespace FhirQuestionnaire {

using Kind = DefinitionProblem::Kind;

namespace {

// The order here is the order of preference when an option carries more than one of these
// extensions.
const QStringList ScoreExtensions{
    QStringLiteral("http://hl7.org/fhir/StructureDefinition/ordinalValue"),
    QStringLiteral("http://hl7.org/fhir/StructureDefinition/itemWeight"),
    // The older name of ordinalValue, still in some form libraries' files.
    QStringLiteral("http://hl7.org/fhir/StructureDefinition/iso21090-CO-value")};
// Items carrying this extension are passed over as computed, not refused.
const QString CalculatedExpression = QStringLiteral(
    "http://hl7.org/fhir/uv/sdc/StructureDefinition/sdc-questionnaire-calculatedExpression");

// The extensions of an element with the url, in order.
QList<QJsonObject> extensionsOf(const QJsonObject& element, const QString& url)
{
    // A missing extension array, or an entry that is not an object, matches nothing, so the result
    // can be empty.
    QList<QJsonObject> found;
    for (const QJsonValue& extension : element.value(QStringLiteral("extension")).toArray()) {
        if (extension.toObject().value(QStringLiteral("url")).toString() == url)
            found << extension.toObject();
    }
    return found;
}

// The value[x] member of an extension.
QJsonValue valueOf(const QJsonObject& extension)
{
    // Returns the first member whose key starts with "value", such as valueInteger or valueString.
    // An extension with none gives an undefined value.
    for (auto it = extension.begin(); it != extension.end(); ++it) {
        if (it.key().startsWith(QLatin1String("value")))
            return it.value();
    }
    return {};
}

// The value of a complex extension's part named name.
QJsonValue partOf(const QJsonObject& extension, const QString& name)
{
    // The parts of a complex extension are nested extensions whose url is the part's name, for
    // example "from".
    const QList<QJsonObject> parts = extensionsOf(extension, name);
    return parts.isEmpty() ? QJsonValue() : valueOf(parts.first());
}

// Used once per resource: fields_ collects the first problem, and scale_ is built up as items,
// bands and alerts are read.
class Reader
{
  public:
    DefinitionProblem read(const QJsonObject& resource, Questionnaire* scale);

  private:
    void items(const QJsonArray& items, const QString& parent, int depth);
    void question(const QJsonObject& item, const QString& path);
    QuestionnaireOption option(const QJsonObject& answerOption, const QString& path);
    void bandsAndAlerts(const QJsonObject& resource);
    QString partText(const QJsonObject& extension, const QString& name, const QString& path,
                     bool required, int maximumLength, bool lines = false);

    JsonFields fields_;
    Questionnaire scale_;
};

// The path of an item: its linkId when it has a usable one.
QString itemPath(const QJsonObject& item, const QString& fallback)
{
    // For example, linkId "q7" gives "item[linkId=q7]". An empty linkId, or one longer than
    // NameLength, keeps the positional fallback.
    const QString linkId = item.value(QStringLiteral("linkId")).toString();
    return linkId.isEmpty() || linkId.size() > ScaleDefinition::NameLength
               ? fallback
               : QStringLiteral("item[linkId=%1]").arg(linkId);
}

void Reader::items(const QJsonArray& items, const QString& parent, int depth)
{
    // The top-level array has depth 0. Nesting past MaximumDepth is refused, naming the parent's
    // path.
    if (depth > ScaleDefinition::MaximumDepth) {
        fields_.fail(Kind::TooDeep, parent, QString::number(ScaleDefinition::MaximumDepth));
        return;
    }
    for (qsizetype i = 0; i < items.size() && !fields_.failed(); ++i) {
        const QString fallback = JsonFields::element(JsonFields::path(parent, "item"), i);
        const QJsonObject item = fields_.object(items.at(i), fallback);
        const QString path = itemPath(item, fallback);
        const QString type =
            fields_.text(item, QStringLiteral("type"), path, true, ScaleDefinition::NameLength);
        // A malformed item or type stops the walk before any rule is applied to that item.
        if (fields_.failed())
            return;
        // The checks run in this order, so a choice item with enableWhen is refused with
        // "enableWhen". A non-choice item that is not a group, not display and neither read-only
        // nor calculated is refused with its type; for example, an editable "string" item gives
        // detail "string".
        if (item.contains(QStringLiteral("enableWhen")) ||
            item.contains(QStringLiteral("enableWhenExpression")))
            fields_.fail(Kind::Unscorable, path, QStringLiteral("enableWhen"));
        else if (item.value(QStringLiteral("repeats")).toBool())
            fields_.fail(Kind::Unscorable, path, QStringLiteral("repeats"));
        else if (type == QLatin1String("choice") || type == QLatin1String("coding"))
            question(item, path);
        else if (type != QLatin1String("group") && type != QLatin1String("display") &&
                 !item.value(QStringLiteral("readOnly")).toBool() &&
                 extensionsOf(item, CalculatedExpression).isEmpty())
            fields_.fail(Kind::Unscorable, path, type);
        // The limit is checked after each item, on the flattened count of questions.
        if (scale_.itemCount() > ScaleDefinition::MaximumItems)
            fields_.fail(Kind::TooMany, QStringLiteral("item"),
                         QString::number(ScaleDefinition::MaximumItems));
        // The children of any item, groups included, are read next, so questions land in
        // scale_.items parent first, depth first.
        const QJsonArray children = fields_.array(item, QStringLiteral("item"), path, false);
        if (!children.isEmpty())
            this->items(children, path, depth + 1);
    }
}

void Reader::question(const QJsonObject& item, const QString& path)
{
    QuestionnaireItem read;
    read.linkId =
        fields_.text(item, QStringLiteral("linkId"), path, true, ScaleDefinition::NameLength);
    read.text = fields_.text(item, QStringLiteral("text"), path, true,
                             ScaleDefinition::ItemTextLength, true);
    const QJsonArray codes = fields_.array(item, QStringLiteral("code"), path, false);
    // Only the first code is kept; its system is optional, but its code is required.
    if (!codes.isEmpty()) {
        const QString codePath = JsonFields::element(JsonFields::path(path, "code"), 0);
        const QJsonObject coding = fields_.object(codes.first(), codePath);
        read.codeSystem = fields_.text(coding, QStringLiteral("system"), codePath, false,
                                       ScaleDefinition::TitleLength);
        read.code = fields_.text(coding, QStringLiteral("code"), codePath, true,
                                 ScaleDefinition::NameLength);
    }
    // Checked after the texts and the code are read, so any problem found in those fields is the
    // one recorded.
    if (item.contains(QStringLiteral("answerValueSet"))) {
        fields_.fail(Kind::Unscorable, path, QStringLiteral("answerValueSet"));
        return;
    }
    // answerOption is required, and too many options are refused before any of them is read.
    const QJsonArray options = fields_.array(item, QStringLiteral("answerOption"), path, true);
    if (options.size() > ScaleDefinition::MaximumOptions) {
        fields_.fail(Kind::TooMany, JsonFields::path(path, "answerOption"),
                     QString::number(ScaleDefinition::MaximumOptions));
        return;
    }
    for (qsizetype i = 0; i < options.size() && !fields_.failed(); ++i) {
        const QString optionPath = JsonFields::element(JsonFields::path(path, "answerOption"), i);
        read.options << option(fields_.object(options.at(i), optionPath), optionPath);
    }
    // An item is appended even after a failed option, but read() then returns the problem and
    // discards scale_.
    scale_.items << read;
}

QuestionnaireOption Reader::option(const QJsonObject& answerOption, const QString& path)
{
    QuestionnaireOption read;
    // Without valueCoding this is an empty object, and the search for score extensions on it finds
    // nothing.
    const QJsonObject coding = answerOption.value(QStringLiteral("valueCoding")).toObject();
    if (answerOption.contains(QStringLiteral("valueCoding"))) {
        const QString codingPath = JsonFields::path(path, "valueCoding");
        read.code = fields_.text(coding, QStringLiteral("code"), codingPath, true,
                                 ScaleDefinition::NameLength);
        read.label = fields_.text(coding, QStringLiteral("display"), codingPath, false,
                                  ScaleDefinition::LabelLength);
    } else if (answerOption.contains(QStringLiteral("valueInteger"))) {
        // The integer, limited to ±1,000,000, is stored as its decimal text. A bad value leaves 0,
        // with the failure recorded.
        read.code = QString::number(
            fields_.whole(answerOption, QStringLiteral("valueInteger"), path, -1000000, 1000000)
                .value_or(0));
    } else {
        read.code = fields_.text(answerOption, QStringLiteral("valueString"), path, true,
                                 ScaleDefinition::NameLength);
    }
    // For example, an option with valueInteger 3 and no display gets the label "3".
    if (read.label.isEmpty())
        read.label = read.code;
    // The URL order wins over the place: an option with itemWeight on itself and ordinalValue on
    // its valueCoding takes ordinalValue.
    for (const QString& url : ScoreExtensions) {
        for (const QJsonObject& on : {answerOption, coding}) {
            if (const QList<QJsonObject> found = extensionsOf(on, url); !found.isEmpty()) {
                // The score must be a whole number from 0 to MaximumValue.
                read.value = fields_
                                 .whole(valueOf(found.first()), JsonFields::path(path, "extension"),
                                        0, ScaleDefinition::MaximumValue)
                                 .value_or(0);
                return read;
            }
        }
    }
    // An option without any score extension cannot be scored, so it is reported missing under the
    // option's path.
    fields_.fail(Kind::Missing, JsonFields::path(path, "ordinalValue"));
    return read;
}

// A part of one of our extensions read as text by the rules of our own format's field of that
// name (length, required, control characters), so that what is imported writes and reads back.
QString Reader::partText(const QJsonObject& extension, const QString& name, const QString& path,
                         bool required, int maximumLength, bool lines)
{
    // Wrapping the part in a one-member object lets it go through the same text checks as a field
    // of our own format.
    return fields_.text(QJsonObject{{name, partOf(extension, name)}}, name, path, required,
                        maximumLength, lines);
}

void Reader::bandsAndAlerts(const QJsonObject& resource)
{
    const QList<QJsonObject> bands = extensionsOf(resource, BandExtension);
    for (qsizetype i = 0; i < bands.size() && !fields_.failed(); ++i) {
        const QString path = JsonFields::element(BandExtension, i);
        // The highest total any scale can reach is MaximumItems times MaximumValue, and both band
        // ends are limited to it.
        const int highest = ScaleDefinition::MaximumItems * ScaleDefinition::MaximumValue;
        QuestionnaireBand band{
            fields_.whole(partOf(bands[i], "from"), JsonFields::path(path, "from"), 0, highest)
                .value_or(0),
            fields_.whole(partOf(bands[i], "to"), JsonFields::path(path, "to"), 0, highest)
                .value_or(0),
            partText(bands[i], QStringLiteral("text"), path, true, ScaleDefinition::TitleLength)};
        band.source = partText(bands[i], QStringLiteral("source"), path, false,
                               ScaleDefinition::LongTextLength);
        scale_.bands << band;
    }
    const QList<QJsonObject> alerts = extensionsOf(resource, AlertExtension);
    for (qsizetype i = 0; i < alerts.size() && !fields_.failed(); ++i) {
        const QString path = JsonFields::element(AlertExtension, i);
        const QString when =
            partText(alerts[i], QStringLiteral("when"), path, true, ScaleDefinition::NameLength);
        // Stops before parsing a condition that failed its text checks.
        if (fields_.failed())
            return;
        auto alert = QuestionnaireAlert::withCondition(when);
        // A condition that cannot be parsed is refused, with the text itself as the detail.
        if (!alert) {
            fields_.fail(Kind::Invalid, JsonFields::path(path, "when"), when);
            return;
        }
        alert->linkId =
            partText(alerts[i], QStringLiteral("item"), path, true, ScaleDefinition::NameLength);
        alert->text = partText(alerts[i], QStringLiteral("text"), path, true,
                               ScaleDefinition::LongTextLength, true);
        scale_.alerts << *alert;
    }
}

DefinitionProblem Reader::read(const QJsonObject& resource, Questionnaire* scale)
{
    // id is preferred; name is read only when there is no id.
    const QString name =
        resource.contains(QStringLiteral("id")) ? QStringLiteral("id") : QStringLiteral("name");
    // An empty path marks a top-level field.
    scale_.id = fields_.text(resource, name, {}, true, ScaleDefinition::NameLength);
    scale_.version =
        fields_.text(resource, QStringLiteral("version"), {}, true, ScaleDefinition::NameLength);
    scale_.title =
        fields_.text(resource, QStringLiteral("title"), {}, true, ScaleDefinition::TitleLength);
    scale_.shortName = scale_.id;
    scale_.reportTitle = scale_.title;
    items(fields_.array(resource, QStringLiteral("item"), {}, true), {}, 0);
    // Bands and alerts are read only when the items were read without a problem.
    if (!fields_.failed())
        bandsAndAlerts(resource);
    if (fields_.failed())
        return fields_.problem();
    *scale = scale_;
    return DefinitionProblem::none();
}

} // namespace

DefinitionProblem read(const QJsonObject& resource, Questionnaire* scale)
{
    // A fresh Reader for each call, so no problem or item carries over from an earlier read.
    return Reader().read(resource, scale);
}

} // namespace FhirQuestionnaire
