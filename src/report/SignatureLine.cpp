/*
 * Keeps each subject's latest signed administration for one scale, read once, and turns it into
 * the report line under that subject's result.
 */
#include "report/SignatureLine.h"

#include "questionnaire/Questionnaire.h"
#include "ui/SignatureWords.h"

Failure SignatureLines::read(const Questionnaire& scale)
{
    return Signatures::signedLatest(scale.id, &signed_);
}

QString SignatureLines::lineFor(const QString& code) const
{
    const auto found = signed_.constFind(code);
    if (found == signed_.cend() || !found->inForce())
        return {};
    const QString line = SignatureWords::line(*found->inForce());
    // A signature that is no longer intact keeps its line, with its state added in parentheses.
    return found->intact() ? line
                           : line + QStringLiteral(" (") + SignatureWords::state(*found) + ')';
}
