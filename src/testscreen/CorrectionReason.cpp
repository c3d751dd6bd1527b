/*
 * Tries the save; when its failure needs a correction reason, asks the operator for one, stores it
 * on the session and tries the same save once more.
 */
#include "testscreen/CorrectionReason.h"

#include "actions/TestSession.h"
#include "data/Signatures.h"
#include "ui/InputBox.h"
#include "ui/StoreWords.h"

Failure saveWithCorrectionReason(QWidget* owner, TestSession& session,
                                 const std::function<Failure()>& save)
{
    const Failure failure = save();
    if (!Signatures::needsReason(failure))
        return failure;
    const QString reason =
        inputBox(owner, QStringLiteral("اصلاح نتیجه امضاشده"),
                 StoreWords::told(failure.innermost()) + QStringLiteral("\nدلیل اصلاح را بنویسید:"),
                 QStringLiteral("دلیل اصلاح"));
    // A reply that is empty or only whitespace keeps the first refusal, so nothing is saved.
    if (reason.trimmed().isEmpty())
        return failure;
    session.setCorrectionReason(reason);
    return save();
}
