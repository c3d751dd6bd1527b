#pragma once

#include "speech/SpeechOutcome.h"

#include <QString>

// The files of espeak-ng's data folder that the Persian voice reads, checked before the library
// opens them: the library trusts them, and reading a pipe, a device or a huge file would hang or
// exhaust the reading.
namespace VoiceData {

// Done when each file the Persian voice reads, and each file in the folders of voice settings
// (which the library opens to look a voice up), is a regular file (links followed) of a size a
// voice's files can have and can be opened for reading; NoVoice when none of the Persian
// voice's files is there; else UnusableVoice.
Speech::Outcome check(const QString& folder);

} // namespace VoiceData
