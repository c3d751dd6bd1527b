#pragma once

#include "export/ExportWriter.h"

#include "questionnaire/Questionnaire.h"

#include <QFile>
#include <QJsonObject>

#include <functional>
#include <vector>

class JsonText;

// The export as a FHIR R4 Bundle of type "collection", in JSON: the scale's Questionnaire
// (its items with their codes and answer options), then for each subject in code order its
// Patient (the code, or the pseudonym, as identifier; the names when the rows carry them; the
// gender), a QuestionnaireResponse per administration (the answers as codings with their labels)
// and, once every item is answered, an Observation of the total score (with the scale's standard
// code when it has one, and its band). Written as the rows come, one resource at a time, so that
// memory does not grow with the registry. Entries are named by urn:uuid names made from what they
// stand for (the same in every export), and refer to each other by them. Texts are written as
// they are (UTF-8; Persian intact), empty ones left out as FHIR asks.
class FhirBundle : public ExportWriter
{
  public:
    // columns: the export table's (identified or de-identified: the rows are read by name).
    FhirBundle(QList<ExportTable::Column> columns, const Questionnaire& scale, bool deidentified);

    bool begin(int descriptor, int rowCount, const QList<int>& widths) override;
    bool write(const ExportTable::Row& row) override;
    bool end() override;

    // The system of the subjects' identifiers: their codes, or their pseudonyms.
    static inline const QString CodeSystem = QStringLiteral("urn:senvora:subject-code");
    static inline const QString PseudonymSystem = QStringLiteral("urn:senvora:pseudonym");
    static inline const QString AdministrationSystem = QStringLiteral("urn:senvora:administration");
    // The canonical URL of a scale: this prefix and its id (the version after "|").
    static inline const QString ScaleUrl = QStringLiteral("urn:senvora:scale:");

  private:
    struct ItemForm
    {
        QString linkId;
        QList<QuestionnaireOption> options;
    };

    // One entry of the bundle, named, its resource's members written by resource.
    bool put(const QString& name, const std::function<void(JsonText&)>& resource);
    QJsonObject questionnaire() const;
    void writePatient(JsonText& json, const ExportTable::Row& row) const;
    // at: the administration's moment as FHIR writes it (empty: none).
    void writeResponse(JsonText& json, const ExportTable::Row& row, const QString& subject,
                       const QString& at) const;
    void writeObservation(JsonText& json, const ExportTable::Row& row, const QString& subject,
                          const QString& response, const QString& at) const;
    static void writeCoding(JsonText& json, const QString& system, const QString& code);
    QString field(const ExportTable::Row& row, const QString& column) const;

    const Questionnaire& scale_;
    const bool deidentified_;
    QHash<QString, int> index_;   // column name -> position
    int firstItem_ = -1;          // the position of the first item's column
    std::vector<ItemForm> items_; // item n at n - 1: its linkId and the options it offers
    QByteArray entry_;            // the entry being written
    QFile file_;
    QString subject_; // the code of the last Patient written
    QString subjectName_;
};
