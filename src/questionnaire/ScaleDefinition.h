#pragma once

#include "questionnaire/DefinitionProblem.h"
#include "questionnaire/Questionnaire.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// A scale's definition as a file: our own JSON format (docs/scales.md), read and written, and a
// FHIR R4 Questionnaire read (FhirQuestionnaire). Every definition read is checked whole before it
// is given back; its checksum is the SHA-256 of its canonical form.
namespace ScaleDefinition {

// The marker of our format: the value of its "format" member.
inline const QString Format = QStringLiteral("senvora-scale/1");
// What a definition may hold.
inline constexpr qint64 MaximumBytes = 4 * 1024 * 1024;
inline constexpr int MaximumItems = 500;
inline constexpr int MinimumOptions = 2;
inline constexpr int MaximumOptions = 7;
inline constexpr int MaximumValue = 1000;
inline constexpr int MaximumDepth = 16;
// The lengths of the texts a definition holds, in UTF-16 code units.
inline constexpr int NameLength = 64;
inline constexpr int TitleLength = 300;
inline constexpr int ItemTextLength = 2000;
inline constexpr int LabelLength = 200;
inline constexpr int LongTextLength = 4000;

// The definition in our format, the checksum member included (when the scale has one).
QJsonObject toJson(const Questionnaire& scale);
// As a file: indented UTF-8, for reading and editing.
QByteArray write(const Questionnaire& scale);
// The canonical form: the definition without its checksum, compact, members in code-point
// order of their names, UTF-8 (what the checksum is taken of).
QByteArray canonical(const Questionnaire& scale);
// The SHA-256 of the canonical form, 64 lower-case hexadecimal digits.
QString checksumOf(const Questionnaire& scale);

// Reads a definition in our format or a FHIR R4 Questionnaire (told apart by "format" and
// "resourceType"), checks it and fills *scale, its checksum computed. Nothing is filled on a
// problem.
DefinitionProblem read(const QByteArray& bytes, Questionnaire* scale);
// The rules every definition keeps, whichever format it came in (ids, texts, options, bands
// without gap or overlap, alerts naming items).
DefinitionProblem check(const Questionnaire& scale);

} // namespace ScaleDefinition
