#pragma once

#include <QList>
#include <QString>

#include <atomic>

// Persian speech from text, by espeak-ng's Persian voice. The voice data is the library's
// own, or the folder SENVORA_SPEECH_DATA names. Safe to call from any thread (one synthesis at
// a time); a synthesis takes a while, so screens run it off their thread.
namespace Speech {

enum class Outcome
{
    Done,
    Stopped,
    NoVoice,       // the voice data is missing or unreadable
    NoAudioDevice, // nothing to play sound on
};

// Mono signed 16-bit samples.
struct Audio
{
    QList<qint16> samples;
    int sampleRate = 0;

    double seconds() const { return sampleRate > 0 ? double(samples.size()) / sampleRate : 0; }
};

// Synthesises text into audio, nothing played; stops early (Outcome::Stopped) once stop is set.
Outcome synthesise(const QString& text, Audio* audio, const std::atomic_bool& stop);

// Whether a synthesis is under way (another one waits for it).
bool isBusy();

// The Persian sentence that tells the user what the outcome means (empty for Done and Stopped).
QString problem(Outcome outcome);

} // namespace Speech
