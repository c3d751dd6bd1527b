#pragma once

#include "data/Failure.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

struct Questionnaire;

// The administrations of any scale as the store keeps them: a row of ScaleAdministration each,
// and a row of ScaleAnswer per answer given (item linkId, value). What the store's readers and
// writers of administrations share.
namespace ScaleAnswers {

// The text, never null: an empty one is stored as the empty text, not as NULL.
QString notNull(const QString& text);

// Whether the scale's latest answers and result are also kept in the subject's rows of Answer
// and Print1 (the built-in scale, as the original screens and outside tools read them).
bool keptInAnswer(const Questionnaire& scale);

// The scale's items by linkId: where a stored answer goes in a list of answers (item 1 first).
class Places
{
  public:
    explicit Places(const Questionnaire& scale);
    // Puts value into answers at the place of item; an item the scale does not have is left out.
    void put(QStringList& answers, const QString& item, const QString& value) const;
    int count() const { return count_; }

  private:
    QHash<QString, int> index_;
    int count_ = 0;
};

// The condition (on ScaleAdministration under alias a) that the row is the latest administration
// of its scale to its subject.
QString latestCondition(const QString& alias);

// On the subject store's connection db: adds an administration of the scale and the answers given
// in it (the empty ones have no row); its new ID into *id. False with the store's words.
bool insert(QSqlDatabase& db, const QString& code, const Questionnaire& scale, int number,
            const QString& at, const QStringList& answers, Failure* error, qint64* id = nullptr);
// Makes the administration's moment at and its answers those given, under the scale's version
// and checksum. False with the store's words.
bool update(QSqlDatabase& db, qint64 id, const Questionnaire& scale, const QString& at,
            const QStringList& answers, Failure* error);

} // namespace ScaleAnswers
