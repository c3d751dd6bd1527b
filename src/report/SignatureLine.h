#pragma once

#include "data/Failure.h"
#include "data/Signatures.h"

#include <QHash>
#include <QString>

struct Questionnaire;

// The lines of the result report that tell a signed result: under a subject's line, who signed
// the latest administration's result, when, what it means, and the scale's version and checksum.
// Read whole before the report's rows are read.
class SignatureLines
{
  public:
    // Reads the signatures in force on the scale's latest administrations.
    Failure read(const Questionnaire& scale);
    // The line under the subject's result; empty when its latest administration is not signed.
    QString lineFor(const QString& code) const;

  private:
    QHash<QString, Signatures::Administration> signed_;
};
