/*
 * Streams a FHIR Bundle as rows arrive: begin opens the descriptor and writes the bundle head and
 * the Questionnaire built from the scale; each write adds a Patient when the subject code changes,
 * a QuestionnaireResponse, and for a fully answered row an Observation; end closes the entry
 * array. Rows are read by column name through index_, built once in the constructor, so both the
 * identified and de-identified tables work. Each entry after the Questionnaire is built by
 * JsonText in the reused entry_ buffer and written with a leading comma. Calls go begin, write for
 * each row, then end, with a subject's rows kept together, since a Patient is written again
 * whenever its code returns after another.
 */
#include "export/FhirBundle.h"

#include "data/Columns.h"
#include "export/CellText.h"
#include "export/JsonText.h"
#include "questionnaire/Questionnaire.h"
#include "questionnaire/ScaleCodes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

using namespace Qt::Literals::StringLiterals;

namespace {

// Column names read through field(); a column missing from the table reads as empty text.
const QString Administration = QStringLiteral("Administration");
const QString AdministeredAt = QStringLiteral("AdministeredAt");
const QString Answered = QStringLiteral("Answered");
const QString Score = QStringLiteral("Score");
const QString Band = QStringLiteral("Band");
const QString OrdinalValue = QStringLiteral("http://hl7.org/fhir/StructureDefinition/ordinalValue");
const QString SurveyCategory =
    QStringLiteral("http://terminology.hl7.org/CodeSystem/observation-category");

// The urn:uuid name of what key stands for: a name-based UUID (version 5) in a namespace of
// our own, so that the same subject or administration has the same name in every export.
QString nameOf(const QString& kind, const QString& key)
{
    // Version 5 hashes the namespace with "kind/key", so the same kind and key give the same UUID
    // in every run, and the kind keeps a Patient and an Observation with the same key apart.
    static const QUuid space(QStringLiteral("{5d0f8f43-3c55-4d38-9a43-2f6c1c1e0b57}"));
    return QStringLiteral("urn:uuid:") +
           QUuid::createUuidV5(space, kind + QLatin1Char('/') + key).toString(QUuid::WithoutBraces);
}

QJsonObject coding(const QString& system, const QString& code)
{
    return {{QStringLiteral("system"), system}, {QStringLiteral("code"), code}};
}

// A moment as FHIR writes a dateTime (seconds and offset), or empty when it is none.
QString dateTime(const QString& stored)
{
    // Text Qt cannot read as an ISO date-time gives an invalid QDateTime and so empty text, which
    // the writers then leave out through skipEmpty.
    const QDateTime at = QDateTime::fromString(stored, Qt::ISODate);
    return at.isValid() ? at.toString(Qt::ISODate) : QString();
}

QString genderOf(const QString& sex)
{
    // Any other non-empty stored value becomes "other"; empty stays empty, so the gender member is
    // left out.
    if (sex == SubjectChoice::Male)
        return QStringLiteral("male");
    if (sex == SubjectChoice::Female)
        return QStringLiteral("female");
    return sex.isEmpty() ? QString() : QStringLiteral("other");
}

} // namespace

FhirBundle::FhirBundle(QList<ExportTable::Column> columns, const Questionnaire& scale,
                       bool deidentified)
    : ExportWriter(std::move(columns)), scale_(scale), deidentified_(deidentified)
{
    // QHash::insert replaces, so if two columns shared a name the later position would win.
    for (int i = 0; i < this->columns().size(); ++i)
        index_.insert(this->columns().at(i).name, i);
    // The items' columns come just before Answered, one per item.
    if (index_.contains(Answered))
        firstItem_ = index_.value(Answered) - scale.itemCount();
    // Each item's linkId and options are kept here so that writeResponse matches answers without
    // asking the scale for every row.
    for (int number = 1; number <= scale.itemCount(); ++number)
        items_.push_back({scale.linkId(number), scale.optionsOf(number)});
}

QString FhirBundle::field(const ExportTable::Row& row, const QString& column) const
{
    // A NUL is written as U+FFFD, as in every format.
    const int at = index_.value(column, -1);
    // A row shorter than the column's position also reads as empty, since QList::value gives a
    // default past the end.
    return at >= 0 ? CellText::withoutNul(row.value(at)) : QString();
}

// Built as a QJsonObject tree rather than streamed, since it is written only once per export, in
// begin.
QJsonObject FhirBundle::questionnaire() const
{
    QJsonArray items;
    for (int number = 1; number <= scale_.itemCount(); ++number) {
        const QuestionnaireItem& item = scale_.items.at(number - 1);
        QJsonArray options;
        // For each option the ordinalValue extension carries the item's score for that code, or 0
        // when itemValue has none.
        for (const QuestionnaireOption& option : scale_.optionsOf(number)) {
            QJsonObject value{{QStringLiteral("code"), option.code}};
            if (!option.label.isEmpty())
                value.insert(QStringLiteral("display"), option.label);
            // Its score as counted for this item (a reversed item's mirrored), so that the form
            // read back scores as this one.
            const QJsonObject ordinal{{QStringLiteral("url"), OrdinalValue},
                                      {QStringLiteral("valueDecimal"),
                                       scale_.itemValue(number, option.code).value_or(0)}};
            options.append(QJsonObject{{QStringLiteral("valueCoding"), value},
                                       {QStringLiteral("extension"), QJsonArray{ordinal}}});
        }
        // Each item is a choice; text and code are added only when present, keeping empty strings
        // out of the form.
        QJsonObject entry{{QStringLiteral("linkId"), scale_.linkId(number)},
                          {QStringLiteral("type"), QStringLiteral("choice")},
                          {QStringLiteral("answerOption"), options}};
        if (!item.text.isEmpty())
            entry.insert(QStringLiteral("text"), item.text);
        if (!item.code.isEmpty())
            entry.insert(QStringLiteral("code"), QJsonArray{coding(item.codeSystem, item.code)});
        items.append(entry);
    }
    // The canonical url holds only the id; a response refers to this form as that url, "|" and the
    // version.
    QJsonObject form{{QStringLiteral("resourceType"), QStringLiteral("Questionnaire")},
                     {QStringLiteral("url"), ScaleUrl + scale_.id},
                     {QStringLiteral("version"), scale_.version},
                     {QStringLiteral("status"), QStringLiteral("active")},
                     {QStringLiteral("item"), items}};
    if (!scale_.title.isEmpty())
        form.insert(QStringLiteral("title"), scale_.title);
    // The panel code is written only when ScaleCodes knows this scale.
    if (const std::optional<ScaleCodes> codes = ScaleCodes::of(scale_))
        form.insert(QStringLiteral("code"), QJsonArray{coding(codes->system, codes->panel)});
    return form;
}

void FhirBundle::writePatient(JsonText& json, const ExportTable::Row& row) const
{
    json.member("resourceType"_L1, QStringLiteral("Patient"));
    json.name("identifier"_L1).beginArray().beginObject();
    // The identifier's system tells a reader whether its value is the subject's code or a
    // pseudonym.
    json.member("system"_L1, deidentified_ ? PseudonymSystem : CodeSystem);
    json.member("value"_L1, field(row, SubjectColumn::Code), true);
    json.endObject().endArray();
    const QString family = field(row, SubjectColumn::LastName);
    const QString given = field(row, SubjectColumn::FirstName);
    // A name is written only when the row carries a family or given name; an empty family is still
    // left out.
    if (!family.isEmpty() || !given.isEmpty()) {
        json.name("name"_L1).beginArray().beginObject();
        json.member("family"_L1, family, true);
        if (!given.isEmpty())
            json.name("given"_L1).beginArray().value(given).endArray();
        json.endObject().endArray();
    }
    json.member("gender"_L1, genderOf(field(row, SubjectColumn::Sex)), true);
}

void FhirBundle::writeResponse(JsonText& json, const ExportTable::Row& row, const QString& subject,
                               const QString& at) const
{
    json.member("resourceType"_L1, QStringLiteral("QuestionnaireResponse"));
    json.name("identifier"_L1).beginObject();
    json.member("system"_L1, AdministrationSystem);
    // The administration's identifier is the subject code and the Administration column joined by
    // "/", e.g. "S01/2".
    json.member("value"_L1,
                field(row, SubjectColumn::Code) + QLatin1Char('/') + field(row, Administration));
    json.endObject();
    json.member("questionnaire"_L1, ScaleUrl + scale_.id + QLatin1Char('|') + scale_.version);
    // Answered that is empty or not a number reads as 0 through toInt, so such a row is
    // "in-progress".
    const bool complete = field(row, Answered).toInt() == scale_.itemCount();
    json.member("status"_L1,
                complete ? QStringLiteral("completed") : QStringLiteral("in-progress"));
    json.name("subject"_L1).beginObject().member("reference"_L1, subject).endObject();
    json.member("authored"_L1, at, true);
    bool anyAnswer = false;
    // The loop does not run when firstItem_ is -1. A non-empty cell is written only if it equals
    // one of the item's option codes; any other value is dropped.
    for (std::size_t item = 0; item < items_.size() && firstItem_ >= 0; ++item) {
        const QString answer = row.value(firstItem_ + static_cast<int>(item));
        if (answer.isEmpty())
            continue;
        for (const QuestionnaireOption& option : items_.at(item).options) {
            if (option.code != answer)
                continue;
            // The item array is opened at the first written answer, so a response with none has no
            // item member at all.
            if (!anyAnswer)
                json.name("item"_L1).beginArray();
            anyAnswer = true;
            json.beginObject().member("linkId"_L1, items_.at(item).linkId);
            json.name("answer"_L1).beginArray().beginObject().name("valueCoding"_L1).beginObject();
            json.member("code"_L1, option.code).member("display"_L1, option.label, true);
            json.endObject().endObject().endArray().endObject();
        }
    }
    // Closed only if opened above, keeping the brackets balanced for JsonText.
    if (anyAnswer)
        json.endArray();
}

void FhirBundle::writeObservation(JsonText& json, const ExportTable::Row& row,
                                  const QString& subject, const QString& response,
                                  const QString& at) const
{
    json.member("resourceType"_L1, QStringLiteral("Observation"));
    json.member("status"_L1, QStringLiteral("final"));
    json.name("category"_L1).beginArray().beginObject().name("coding"_L1).beginArray();
    writeCoding(json, SurveyCategory, QStringLiteral("survey"));
    json.endArray().endObject().endArray();
    json.name("code"_L1).beginObject();
    if (const std::optional<ScaleCodes> codes = ScaleCodes::of(scale_)) {
        json.name("coding"_L1).beginArray();
        writeCoding(json, codes->system, codes->total);
        json.endArray();
    }
    json.member("text"_L1, scale_.title, true);
    json.endObject();
    json.name("subject"_L1).beginObject().member("reference"_L1, subject).endObject();
    json.member("effectiveDateTime"_L1, at, true);
    // A Score that is not a number is written as 0; only complete rows reach here, from write.
    json.name("valueInteger"_L1).value(field(row, Score).toInt());
    // interpretation carries the band text only when the row has one.
    if (const QString band = field(row, Band); !band.isEmpty())
        json.name("interpretation"_L1)
            .beginArray()
            .beginObject()
            .member("text"_L1, band)
            .endObject()
            .endArray();
    // derivedFrom points at the response's urn name, the fullUrl put for it just before.
    json.name("derivedFrom"_L1).beginArray().beginObject();
    json.member("reference"_L1, response).endObject().endArray();
}

void FhirBundle::writeCoding(JsonText& json, const QString& system, const QString& code)
{
    json.beginObject().member("system"_L1, system).member("code"_L1, code).endObject();
}

bool FhirBundle::put(const QString& name, const std::function<void(JsonText&)>& resource)
{
    entry_.resize(0); // its room is kept for the next entry
    // Every entry written here follows another, since the Questionnaire written in begin is always
    // first, so each starts with the comma.
    entry_.append(",\n", 2);
    JsonText json(&entry_);
    json.beginObject().member("fullUrl"_L1, name).name("resource"_L1).beginObject();
    resource(json);
    json.endObject().endObject();
    // A short write fails the export with QFile's error text.
    if (file_.write(entry_) != entry_.size())
        return fail(file_.errorString());
    return true;
}

bool FhirBundle::begin(int descriptor, int, const QList<int>&)
{
    // DontCloseHandle keeps the caller's descriptor open when file_ is closed in end, as
    // ExportWriter requires.
    if (!file_.open(descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return fail(file_.errorString());
    // Local time given as an explicit offset from UTC, so the timestamp text carries its offset.
    const QString now = QDateTime::currentDateTime()
                            .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                            .toString(Qt::ISODate);
    // The timestamp holds no character JSON needs escaped, so it is placed into the head directly.
    const QByteArray head = QStringLiteral("{\"resourceType\":\"Bundle\",\"type\":\"collection\","
                                           "\"timestamp\":\"%1\",\"entry\":[\n")
                                .arg(now)
                                .toUtf8();
    if (file_.write(head) != head.size())
        return fail(file_.errorString());
    // The first entry has no comma before it.
    QByteArray form =
        QJsonDocument(QJsonObject{{QStringLiteral("fullUrl"),
                                   nameOf(QStringLiteral("Questionnaire"),
                                          scale_.id + QLatin1Char('|') + scale_.version)},
                                  {QStringLiteral("resource"), questionnaire()}})
            .toJson(QJsonDocument::Compact);
    if (file_.write(form) != form.size())
        return fail(file_.errorString());
    return true;
}

bool FhirBundle::write(const ExportTable::Row& row)
{
    const QString code = field(row, SubjectColumn::Code);
    // An empty subjectName_ marks the first row, so even a first row with an empty code gets its
    // Patient.
    if (subjectName_.isEmpty() || code != subject_) {
        subject_ = code;
        subjectName_ = nameOf(QStringLiteral("Patient"), code);
        if (!put(subjectName_, [&](JsonText& json) { writePatient(json, row); }))
            return false;
    }
    // The key joins subject code, scale id and administration, so responses and observations
    // differ across scales and administrations.
    const QString key =
        code + QLatin1Char('/') + scale_.id + QLatin1Char('/') + field(row, Administration);
    const QString responseName = nameOf(QStringLiteral("QuestionnaireResponse"), key);
    const QString at = dateTime(field(row, AdministeredAt));
    if (!put(responseName, [&](JsonText& json) { writeResponse(json, row, subjectName_, at); }))
        return false;
    // An Observation is put only for fully answered rows, the same test that makes the response
    // "completed".
    if (field(row, Answered).toInt() != scale_.itemCount())
        return true;
    return put(nameOf(QStringLiteral("Observation"), key), [&](JsonText& json) {
        writeObservation(json, row, subjectName_, responseName, at);
    });
}

bool FhirBundle::end()
{
    static const QByteArray tail("\n]}\n");
    // Closes the entry array and the bundle; flush pushes buffered bytes to the descriptor so a
    // failed write shows here before close.
    if (file_.write(tail) != tail.size() || !file_.flush())
        return fail(file_.errorString());
    file_.close();
    return true;
}
