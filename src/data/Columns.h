#pragma once

#include <QString>
#include <QStringList>

// The names of the tables and columns of the two database files, as the schema creates them.
// Code names a column through these constants; a misspelt one fails to compile.
namespace TableName {
inline const QString Settings = QStringLiteral("Theme");
inline const QString Subjects = QStringLiteral("IDE");
inline const QString Answers = QStringLiteral("Answer");
inline const QString Results = QStringLiteral("Print1");
// Table Administration is, from the scales-as-data layout on, a view of the built-in scale's
// administrations over the two tables below, with the columns outside tools have always read.
inline const QString Administrations = QStringLiteral("Administration");
// Every administration of any scale, and one row per answer given in it.
inline const QString ScaleAdministrations = QStringLiteral("ScaleAdministration");
inline const QString ScaleAnswers = QStringLiteral("ScaleAnswer");
inline const QString AuditTrail = QStringLiteral("AuditTrail");
// The electronic signatures of administrations' results.
inline const QString Signatures = QStringLiteral("Signature");
// The clinic's name and address shared by the workstations of a server (one row, columns Name
// and Adress as in Theme); a workstation of its own keeps them in its row of Theme.
inline const QString Clinic = QStringLiteral("Clinic");
// The scales a clinic installed: one row per id and version, never deleted.
inline const QString Scales = QStringLiteral("Scale");
} // namespace TableName

// Table Theme: the theme number, the clinic's name and its address, and the size of the test
// screen's text in percent (empty in files of earlier versions: the designed size).
namespace SettingsColumn {
inline const QString Theme = QStringLiteral("TH");
inline const QString Name = QStringLiteral("Name");
inline const QString Address = QStringLiteral("Adress");
inline const QString TextSize = QStringLiteral("TextSize");
} // namespace SettingsColumn

// Columns that several tables share: the database-assigned row number, and the subject's code,
// names and group (IDE, Answer and Print1 carry the ones they need).
namespace SubjectColumn {
inline const QString Id = QStringLiteral("ID");
inline const QString Code = QStringLiteral("Code");
inline const QString FirstName = QStringLiteral("FName");
inline const QString LastName = QStringLiteral("LName");
inline const QString Age = QStringLiteral("Sen");
inline const QString Sex = QStringLiteral("Jens");
inline const QString Marital = QStringLiteral("Taahol");
inline const QString Education = QStringLiteral("Tahsil");
inline const QString Date = QStringLiteral("Date");
inline const QString Time = QStringLiteral("Time");
inline const QString Group = QStringLiteral("Group");
} // namespace SubjectColumn

// The texts the enrolment panel offers and stores for gender and marital status.
namespace SubjectChoice {
inline const QString Male = QStringLiteral("مرد");
inline const QString Female = QStringLiteral("زن");
inline const QString Single = QStringLiteral("مجرد");
inline const QString Married = QStringLiteral("متأهل");
} // namespace SubjectChoice

// The groups a subject is enrolled in, as offered for choosing.
inline QStringList subjectGroups()
{
    return {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
            QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G")};
}

// Table Print1: the score and its band text.
namespace ResultColumn {
inline const QString Score = QStringLiteral("Score");
inline const QString Comment = QStringLiteral("Comment");
} // namespace ResultColumn

// Table ScaleAdministration: every administration of a scale to a subject (Code), numbered 1,
// 2, … per code and scale, with the scale's id, the version and checksum of the definition it was
// given under, and its moment (ISO 8601 local time with offset). The latest administration of
// the built-in scale equals the subject's row in Answer. The view Administration shows Number
// and AdministeredAt under these names too.
namespace AdministrationColumn {
inline const QString Scale = QStringLiteral("Scale");
inline const QString Version = QStringLiteral("Version");
inline const QString Checksum = QStringLiteral("Checksum");
inline const QString Number = QStringLiteral("Number");
inline const QString AdministeredAt = QStringLiteral("AdministeredAt");
} // namespace AdministrationColumn

// Table ScaleAnswer: one answer given in an administration (its ID), to the item named by its
// linkId, with the answer's value as text. An item not answered has no row.
namespace ScaleAnswerColumn {
inline const QString Administration = QStringLiteral("Administration");
inline const QString Item = QStringLiteral("Item");
inline const QString Value = QStringLiteral("Value");
} // namespace ScaleAnswerColumn

// Table AuditTrail, only ever appended to: who changed which field of which subject, and when.
namespace AuditColumn {
inline const QString At = QStringLiteral("At");
inline const QString User = QStringLiteral("User");
inline const QString Host = QStringLiteral("Host");
inline const QString Action = QStringLiteral("Action");
inline const QString Field = QStringLiteral("Field");
inline const QString OldValue = QStringLiteral("OldValue");
inline const QString NewValue = QStringLiteral("NewValue");
// How the row came into the trail (empty: written here), and its link in the hash chain.
inline const QString Origin = QStringLiteral("Origin");
inline const QString Hash = QStringLiteral("Hash");
} // namespace AuditColumn

// Table Signature: one row per signature of an administration's result (its ID, and its code,
// scale, version, checksum and number as they were signed), who signed it when (ISO 8601 local
// time with offset, as the clock said), what the signature means (a fixed key), the hash of what
// was signed (Content), and its state: "signed", or "superseded" once a correction changed the
// result, with the reason given, when and by whom (Reason, ChangedAt, ChangedBy). At most one
// signed row per administration.
namespace SignatureColumn {
inline const QString Administration = QStringLiteral("Administration");
inline const QString Scale = QStringLiteral("Scale");
inline const QString Version = QStringLiteral("Version");
inline const QString Checksum = QStringLiteral("Checksum");
inline const QString Number = QStringLiteral("Number");
inline const QString Person = QStringLiteral("Person");
inline const QString SignedAt = QStringLiteral("SignedAt");
inline const QString Meaning = QStringLiteral("Meaning");
inline const QString Content = QStringLiteral("Content");
inline const QString State = QStringLiteral("State");
inline const QString Reason = QStringLiteral("Reason");
inline const QString ChangedAt = QStringLiteral("ChangedAt");
inline const QString ChangedBy = QStringLiteral("ChangedBy");
} // namespace SignatureColumn

// Table Scale: an installed scale's id and version, the checksum and text of its definition (our
// JSON format), whether it is offered ("1") or switched off ("0"), and when it was installed (ISO
// 8601 local time with offset).
namespace ScaleColumn {
inline const QString Scale = QStringLiteral("Scale");
inline const QString Version = QStringLiteral("Version");
inline const QString Checksum = QStringLiteral("Checksum");
inline const QString Definition = QStringLiteral("Definition");
inline const QString Enabled = QStringLiteral("Enabled");
inline const QString InstalledAt = QStringLiteral("InstalledAt");
} // namespace ScaleColumn
