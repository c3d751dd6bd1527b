#pragma once

#include <QString>

// How a reading aloud ended, as the reading's own program tells it by its exit status and as
// the screens tell it to the user.
namespace Speech {

enum class Outcome
{
    Done,
    Stopped,
    NoVoice,       // the voice data is missing
    UnusableVoice, // the voice data is there but damaged: refused, or the synthesis failed
    NoAudioDevice, // nothing to play sound on
};

// The exit status of the reading program for an outcome, and the outcome an exit status
// tells (anything unknown is an unusable voice).
int exitStatus(Outcome outcome);
Outcome fromExitStatus(int status);

// The Persian sentence that tells the user what the outcome means (empty for Done and Stopped).
QString problem(Outcome outcome);

} // namespace Speech
