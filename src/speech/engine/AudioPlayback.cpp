/*
 * Plays mono signed 16-bit audio on a device opened through pcaudiolib. It writes a tenth of a
 * second at a time, so a stop flag set by another thread is noticed between chunks. The outcome is
 * Done, Stopped, or NoAudioDevice when the device cannot be made, opened or written to.
 */
#include "speech/engine/AudioPlayback.h"

#include <QByteArray>

#include <alsa/asoundlib.h>
#include <pcaudiolib/audio.h>

#include <algorithm>
#include <memory>

namespace AudioPlayback {
namespace {

// The sound library writes its complaints to standard error; a missing device is told to the
// user once, in Persian, instead.
void quiet(const char*, int, const char*, int, const char*, ...) {}

struct DeviceDeleter
{
    void operator()(audio_object* device) const { audio_object_destroy(device); }
};

// A tenth of a second: how soon a stop is heard.
constexpr int chunksPerSecond = 10;

} // namespace

Speech::Outcome play(const Speech::Audio& audio, const std::atomic_bool& stop)
{
    // ALSA's messages are silenced before the device is made, so none reach standard error.
    snd_lib_error_set_handler(quiet);
    const QByteArray name = qgetenv("SENVORA_AUDIO_DEVICE");
    std::unique_ptr<audio_object, DeviceDeleter> device(create_audio_device_object(
        name.isEmpty() ? nullptr : name.constData(), "Senvora", "Senvora"));
    if (!device || audio.sampleRate <= 0 ||
        audio_object_open(device.get(), AUDIO_OBJECT_FORMAT_S16LE,
                          static_cast<uint32_t>(audio.sampleRate), 1) != 0)
        return Speech::Outcome::NoAudioDevice;
    // At 22050 Hz a chunk is 2205 samples; a rate under 10 still gets one-sample chunks instead of
    // zero.
    const qsizetype chunk = std::max(1, audio.sampleRate / chunksPerSecond);
    Speech::Outcome outcome = Speech::Outcome::Done;
    for (qsizetype at = 0; at < audio.samples.size(); at += chunk) {
        if (stop.load()) {
            // On stop, queued sound is dropped rather than played out.
            audio_object_flush(device.get());
            outcome = Speech::Outcome::Stopped;
            break;
        }
        // The last chunk may be shorter: 5000 samples go out as 2205, 2205 and 590.
        const qsizetype count = std::min(chunk, audio.samples.size() - at);
        if (audio_object_write(device.get(), audio.samples.constData() + at,
                               static_cast<size_t>(count) * sizeof(qint16)) != 0) {
            outcome = Speech::Outcome::NoAudioDevice;
            break;
        }
    }
    // Only a complete playback waits for queued sound to finish; a stopped or failed one closes at
    // once.
    if (outcome == Speech::Outcome::Done)
        audio_object_drain(device.get());
    audio_object_close(device.get());
    return outcome;
}

} // namespace AudioPlayback
