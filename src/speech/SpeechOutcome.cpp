/*
 * Maps each reading outcome to the speaking program's exit status and back through one table, and
 * gives the Persian sentence the screens show for each outcome. Both directions search the same
 * pairs, so a status maps back to the outcome that produced it.
 */
#include "speech/SpeechOutcome.h"

#include <array>

namespace Speech {
namespace {

// Exit statuses from 64 on, clear of the 1 and 2 that a program's start-up failures use.
constexpr std::array exitStatuses{
    std::pair{Outcome::Done, 0},           std::pair{Outcome::Stopped, 64},
    std::pair{Outcome::NoVoice, 65},       std::pair{Outcome::UnusableVoice, 66},
    std::pair{Outcome::NoAudioDevice, 67},
};

} // namespace

int exitStatus(Outcome outcome)
{
    for (const auto& [known, status] : exitStatuses)
        if (known == outcome)
            return status;
    // An outcome not in the table gets the unusable voice's status, 66.
    return exitStatus(Outcome::UnusableVoice);
}

Outcome fromExitStatus(int status)
{
    for (const auto& [outcome, known] : exitStatuses)
        if (known == status)
            return outcome;
    // Any other status, such as the 1 or 2 of a start-up failure, is read as an unusable voice.
    return Outcome::UnusableVoice;
}

QString problem(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NoVoice:
        return QStringLiteral(
            "صدای فارسی برای خواندن پرسش‌ها روی این رایانه نصب نیست "
            "(بستهٔ espeak-ng-data). پرسش را برای آزمودنی بخوانید.");
    case Outcome::UnusableVoice:
        return QStringLiteral(
            "صدای فارسی برای خواندن پرسش‌ها روی این رایانه آسیب دیده است و نمی‌توان با آن "
            "خواند. بستهٔ espeak-ng-data را دوباره نصب کنید؛ تا آن زمان پرسش را برای "
            "آزمودنی بخوانید.");
    case Outcome::NoAudioDevice:
        return QStringLiteral("دستگاه پخش صدا روی این رایانه پیدا نشد. بلندگو یا هدفون را "
                              "وصل کنید، یا پرسش را برای آزمودنی بخوانید.");
    // Done and Stopped need no sentence: the empty text tells callers there is nothing to show.
    case Outcome::Done:
    case Outcome::Stopped:
        break;
    }
    return {};
}

} // namespace Speech
