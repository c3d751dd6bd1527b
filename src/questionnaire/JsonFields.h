#pragma once

#include "questionnaire/DefinitionProblem.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the members of a definition's JSON objects by their kind, keeping the first problem met
// (a missing member, one of the wrong kind, a number that is not whole), named by its path.
class JsonFields
{
  public:
    const DefinitionProblem& problem() const { return problem_; }
    bool failed() const { return problem_.failed(); }
    // Keeps the first problem only; false, so that a reader can return it.
    bool fail(DefinitionProblem::Kind kind, const QString& field, const QString& detail = {});

    // A text member; empty when absent and optional. Control characters (but a line break where
    // lines are allowed) are refused.
    QString text(const QJsonObject& object, const QString& name, const QString& path, bool required,
                 int maximumLength, bool lines = false);
    // A whole number member within [lowest, highest].
    std::optional<int> whole(const QJsonObject& object, const QString& name, const QString& path,
                             int lowest, int highest);
    std::optional<int> whole(const QJsonValue& value, const QString& path, int lowest, int highest);
    bool flag(const QJsonObject& object, const QString& name, const QString& path);
    // An array member; empty when absent and optional.
    QJsonArray array(const QJsonObject& object, const QString& name, const QString& path,
                     bool required);
    // An element that must be an object.
    QJsonObject object(const QJsonValue& value, const QString& path);
    // Refuses any member not among the known ones.
    void onlyKnown(const QJsonObject& object, const QStringList& known, const QString& path);

    static QString path(const QString& parent, const QString& name);
    static QString element(const QString& parent, qsizetype index); // parent[index + 1]

  private:
    DefinitionProblem problem_;
};
