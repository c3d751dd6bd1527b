#pragma once

#include "speech/SpeechOutcome.h"

#include <QList>
#include <QString>

#include <atomic>

// Persian speech from text, by espeak-ng's Persian voice. The voice data is the library's
// own, or the folder SENVORA_SPEECH_DATA names; it is checked before the library reads it, but
// damaged data the check lets through may still crash or hang the library: only the reading's
// own program (senvora-speak) and the tests call this, never a screen's process.
namespace Speech {

// Mono signed 16-bit samples.
struct Audio
{
    QList<qint16> samples;
    int sampleRate = 0;

    double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0; }
};

// Synthesises text into audio, nothing played; stops early (Outcome::Stopped) once stop is set.
Outcome synthesise(const QString& text, Audio* audio, const std::atomic_bool& stop);

} // namespace Speech
