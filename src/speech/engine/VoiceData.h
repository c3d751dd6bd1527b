#pragma once

#include "speech/SpeechOutcome.h"

#include <QString>

// The files of espeak-ng's data folder that the Persian voice reads, checked before the library
// opens them: the library trusts them, and reading a pipe, a device or a huge file would hang or
// exhaust the reading.
namespace VoiceData {

// Done when each file is a regular file (links followed) of a size a voice's files can have and
// can be opened for reading; NoVoice when none of them is there; else UnusableVoice. (The
// library itself passes over what is not a regular file when it looks a voice up.)
Speech::Outcome check(const QString& folder);

} // namespace VoiceData
