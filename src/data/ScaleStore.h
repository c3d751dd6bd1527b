#pragma once

#include "data/Failure.h"
#include "questionnaire/DefinitionProblem.h"
#include "questionnaire/Questionnaire.h"

#include <QList>
#include <QString>

// The scales a clinic installed, kept with the subjects (table Scale of the subject file, or of
// the server, so that every room of a server has the same scales and versions). A row is one id
// and version with the definition it was installed with; it is never changed nor deleted (a scale
// with administrations must stay readable): a new version is a new row, and a scale no longer
// offered is switched off.
namespace ScaleStore {

// The trail's rows of the changes (no subject's code): an installed definition (the field is the
// scale's id; the new value its version and checksum) and a version switched on or off (the
// field is the id and version; AuditTrail::StateOn or StateOff before and after).
namespace TrailAction {
inline const QString Install = QStringLiteral("scale-install");
inline const QString Switch = QStringLiteral("scale-state");
} // namespace TrailAction

struct Row
{
    QString id;
    QString version;
    QString checksum;
    QString title;
    int items = 0;
    bool enabled = true;
    QString installedAt; // ISO 8601 local time with offset
};

// A definition file from outside: a regular file no larger than a definition may be (a pipe or a
// device is never waited on), read and checked (ScaleDefinition::read). *problem names what is
// wrong; for a file that cannot be read its field is the path and its detail the system's words.
DefinitionProblem readFile(const QString& path, Questionnaire* scale);

// Installs the checked scale in one transaction. A scale of this id and version installed with the
// same checksum is left as it is (*alreadyInstalled set); with another checksum, or the built-in
// scale's id with other content, nothing is written and *refused says so (field "version" or
// "id"). What is installed is trailed in the same transaction. A failure of the store is the
// returned value.
Failure install(const Questionnaire& scale, DefinitionProblem* refused,
                bool* alreadyInstalled = nullptr);

// Every installed row, in the order installed.
Failure list(QList<Row>* rows);

// The definition installed under id and version, as stored (our format); empty when none.
Failure definition(const QString& id, const QString& version, QByteArray* json);

// Switches an installed version on or off, with its trail row, in one transaction (NotFound
// when there is none; nothing is written when it is already so).
Failure setEnabled(const QString& id, const QString& version, bool enabled);

// Gives the registry (Questionnaires) every installed scale, with whether it is switched on. A
// stored definition that no longer reads is left out and named in the failure's detail.
Failure load();

} // namespace ScaleStore
