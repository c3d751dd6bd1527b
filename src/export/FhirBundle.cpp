#include "export/FhirBundle.h"

#include "data/Columns.h"
#include "export/CellText.h"
#include "questionnaire/Questionnaire.h"
#include "questionnaire/ScaleCodes.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

namespace {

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
    static const QUuid space(QStringLiteral("{5d0f8f43-3c55-4d38-9a43-2f6c1c1e0b57}"));
    return QStringLiteral("urn:uuid:") +
           QUuid::createUuidV5(space, kind + QLatin1Char('/') + key).toString(QUuid::WithoutBraces);
}

QJsonObject reference(const QString& name)
{
    return {{QStringLiteral("reference"), name}};
}

QJsonObject coding(const QString& system, const QString& code)
{
    return {{QStringLiteral("system"), system}, {QStringLiteral("code"), code}};
}

// A moment as FHIR writes a dateTime (seconds and offset), or empty when it is none.
QString dateTime(const QString& stored)
{
    const QDateTime at = QDateTime::fromString(stored, Qt::ISODate);
    return at.isValid() ? at.toString(Qt::ISODate) : QString();
}

QString genderOf(const QString& sex)
{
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
    for (int i = 0; i < this->columns().size(); ++i)
        index_.insert(this->columns().at(i).name, i);
    // The items' columns come just before Answered, one per item.
    if (index_.contains(Answered))
        firstItem_ = index_.value(Answered) - scale.itemCount();
}

QString FhirBundle::field(const ExportTable::Row& row, const QString& column) const
{
    // A NUL is written as U+FFFD, as in every format.
    const int at = index_.value(column, -1);
    return at >= 0 ? CellText::withoutNul(row.value(at)) : QString();
}

bool FhirBundle::put(const QJsonObject& resource, const QString& name)
{
    const QJsonObject entry{{QStringLiteral("fullUrl"), name},
                            {QStringLiteral("resource"), resource}};
    QByteArray bytes = QJsonDocument(entry).toJson(QJsonDocument::Compact);
    bytes.prepend(",\n", 2);
    if (file_.write(bytes) != bytes.size())
        return fail(file_.errorString());
    return true;
}

QJsonObject FhirBundle::questionnaire() const
{
    QJsonArray items;
    for (int number = 1; number <= scale_.itemCount(); ++number) {
        const QuestionnaireItem& item = scale_.items.at(number - 1);
        QJsonArray options;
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
        QJsonObject entry{{QStringLiteral("linkId"), scale_.linkId(number)},
                          {QStringLiteral("type"), QStringLiteral("choice")},
                          {QStringLiteral("answerOption"), options}};
        if (!item.text.isEmpty())
            entry.insert(QStringLiteral("text"), item.text);
        if (!item.code.isEmpty())
            entry.insert(QStringLiteral("code"), QJsonArray{coding(item.codeSystem, item.code)});
        items.append(entry);
    }
    QJsonObject form{{QStringLiteral("resourceType"), QStringLiteral("Questionnaire")},
                     {QStringLiteral("url"), ScaleUrl + scale_.id},
                     {QStringLiteral("version"), scale_.version},
                     {QStringLiteral("status"), QStringLiteral("active")},
                     {QStringLiteral("item"), items}};
    if (!scale_.title.isEmpty())
        form.insert(QStringLiteral("title"), scale_.title);
    if (const std::optional<ScaleCodes> codes = ScaleCodes::of(scale_))
        form.insert(QStringLiteral("code"), QJsonArray{coding(codes->system, codes->panel)});
    return form;
}

QJsonObject FhirBundle::patient(const ExportTable::Row& row) const
{
    QJsonObject identifier{
        {QStringLiteral("system"), deidentified_ ? PseudonymSystem : CodeSystem}};
    if (const QString code = field(row, SubjectColumn::Code); !code.isEmpty())
        identifier.insert(QStringLiteral("value"), code);
    QJsonObject person{{QStringLiteral("resourceType"), QStringLiteral("Patient")},
                       {QStringLiteral("identifier"), QJsonArray{identifier}}};
    QJsonObject name;
    if (const QString family = field(row, SubjectColumn::LastName); !family.isEmpty())
        name.insert(QStringLiteral("family"), family);
    if (const QString given = field(row, SubjectColumn::FirstName); !given.isEmpty())
        name.insert(QStringLiteral("given"), QJsonArray{given});
    if (!name.isEmpty())
        person.insert(QStringLiteral("name"), QJsonArray{name});
    if (const QString gender = genderOf(field(row, SubjectColumn::Sex)); !gender.isEmpty())
        person.insert(QStringLiteral("gender"), gender);
    return person;
}

QJsonObject FhirBundle::response(const ExportTable::Row& row, const QString& subject) const
{
    QJsonArray items;
    for (int number = 1; number <= scale_.itemCount() && firstItem_ >= 0; ++number) {
        const QString answer = row.value(firstItem_ + number - 1);
        for (const QuestionnaireOption& option : scale_.optionsOf(number)) {
            if (answer.isEmpty() || option.code != answer)
                continue;
            QJsonObject value{{QStringLiteral("code"), option.code}};
            if (!option.label.isEmpty())
                value.insert(QStringLiteral("display"), option.label);
            items.append(
                QJsonObject{{QStringLiteral("linkId"), scale_.linkId(number)},
                            {QStringLiteral("answer"),
                             QJsonArray{QJsonObject{{QStringLiteral("valueCoding"), value}}}}});
        }
    }
    const bool complete = field(row, Answered).toInt() == scale_.itemCount();
    QJsonObject answers{
        {QStringLiteral("resourceType"), QStringLiteral("QuestionnaireResponse")},
        {QStringLiteral("identifier"),
         QJsonObject{{QStringLiteral("system"), AdministrationSystem},
                     {QStringLiteral("value"), field(row, SubjectColumn::Code) + QLatin1Char('/') +
                                                   field(row, Administration)}}},
        {QStringLiteral("questionnaire"), ScaleUrl + scale_.id + QLatin1Char('|') + scale_.version},
        {QStringLiteral("status"),
         complete ? QStringLiteral("completed") : QStringLiteral("in-progress")},
        {QStringLiteral("subject"), reference(subject)}};
    if (const QString at = dateTime(field(row, AdministeredAt)); !at.isEmpty())
        answers.insert(QStringLiteral("authored"), at);
    if (!items.isEmpty())
        answers.insert(QStringLiteral("item"), items);
    return answers;
}

QJsonObject FhirBundle::observation(const ExportTable::Row& row, const QString& subject,
                                    const QString& response) const
{
    QJsonObject code;
    if (const std::optional<ScaleCodes> codes = ScaleCodes::of(scale_))
        code.insert(QStringLiteral("coding"), QJsonArray{coding(codes->system, codes->total)});
    if (!scale_.title.isEmpty())
        code.insert(QStringLiteral("text"), scale_.title);
    QJsonObject score{
        {QStringLiteral("resourceType"), QStringLiteral("Observation")},
        {QStringLiteral("status"), QStringLiteral("final")},
        {QStringLiteral("category"),
         QJsonArray{QJsonObject{{QStringLiteral("coding"),
                                 QJsonArray{coding(SurveyCategory, QStringLiteral("survey"))}}}}},
        {QStringLiteral("code"), code},
        {QStringLiteral("subject"), reference(subject)},
        {QStringLiteral("valueInteger"), field(row, Score).toInt()},
        {QStringLiteral("derivedFrom"), QJsonArray{reference(response)}}};
    if (const QString at = dateTime(field(row, AdministeredAt)); !at.isEmpty())
        score.insert(QStringLiteral("effectiveDateTime"), at);
    if (const QString band = field(row, Band); !band.isEmpty())
        score.insert(QStringLiteral("interpretation"),
                     QJsonArray{QJsonObject{{QStringLiteral("text"), band}}});
    return score;
}

bool FhirBundle::begin(int descriptor, int, const QList<int>&)
{
    if (!file_.open(descriptor, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return fail(file_.errorString());
    const QString now = QDateTime::currentDateTime()
                            .toOffsetFromUtc(QDateTime::currentDateTime().offsetFromUtc())
                            .toString(Qt::ISODate);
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
    if (subjectName_.isEmpty() || code != subject_) {
        subject_ = code;
        subjectName_ = nameOf(QStringLiteral("Patient"), code);
        if (!put(patient(row), subjectName_))
            return false;
    }
    const QString key =
        code + QLatin1Char('/') + scale_.id + QLatin1Char('/') + field(row, Administration);
    const QString responseName = nameOf(QStringLiteral("QuestionnaireResponse"), key);
    if (!put(response(row, subjectName_), responseName))
        return false;
    if (field(row, Answered).toInt() != scale_.itemCount())
        return true;
    return put(observation(row, subjectName_, responseName),
               nameOf(QStringLiteral("Observation"), key));
}

bool FhirBundle::end()
{
    static const QByteArray tail("\n]}\n");
    if (file_.write(tail) != tail.size() || !file_.flush())
        return fail(file_.errorString());
    file_.close();
    return true;
}
