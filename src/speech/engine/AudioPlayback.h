#pragma once

#include "speech/engine/SpeechSynthesis.h"

#include <atomic>

// Plays audio on the sound device that SENVORA_AUDIO_DEVICE names (the system's default when
// unset), returning when it has been heard, when stop is set, or at once when there is no
// device. Blocks: run it off the screens' thread. Failures are told by the outcome only.
namespace AudioPlayback {

Speech::Outcome play(const Speech::Audio& audio, const std::atomic_bool& stop);

} // namespace AudioPlayback
