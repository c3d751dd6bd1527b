#include "speech/engine/SpeechSynthesis.h"

#include "speech/engine/VoiceData.h"

#include <QByteArray>
#include <QFile>

#include <espeak-ng/espeak_ng.h>

#include <algorithm>
#include <iterator>
#include <mutex>

namespace Speech {
namespace {

// The library keeps one engine for the whole process.
std::mutex& engineLock()
{
    static std::mutex lock;
    return lock;
}

struct Job
{
    Audio* audio = nullptr;
    const std::atomic_bool* stop = nullptr;
};

// The synthesis under way (under engineLock()): where the library's callback puts its samples.
Job current;

int collect(short* samples, int count, espeak_EVENT*)
{
    if (current.stop->load())
        return 1; // the library stops the synthesis
    if (samples && count > 0)
        std::copy(samples, samples + count, std::back_inserter(current.audio->samples));
    return 0;
}

// Loads the engine and the Persian voice from the data folder once its files have passed the
// check, again only when the folder has changed since the last success.
Outcome prepare()
{
    static QByteArray loadedFrom;
    static bool loaded = false;
    const QByteArray folder = qgetenv("SENVORA_SPEECH_DATA");
    if (loaded && folder == loadedFrom)
        return Outcome::Done;
    loaded = false;
    espeak_ng_InitializePath(folder.isEmpty() ? nullptr : folder.constData());
    const char* resolved = nullptr;
    espeak_Info(&resolved);
    if (const Outcome checked = VoiceData::check(QFile::decodeName(resolved));
        checked != Outcome::Done)
        return checked;
    espeak_ng_ERROR_CONTEXT context = nullptr;
    const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK ||
        espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK)
        return Outcome::UnusableVoice;
    espeak_SetSynthCallback(collect);
    if (espeak_ng_SetVoiceByName("fa") != ENS_OK)
        return Outcome::UnusableVoice;
    loadedFrom = folder;
    loaded = true;
    return Outcome::Done;
}

} // namespace

Outcome synthesise(const QString& text, Audio* audio, const std::atomic_bool& stop)
{
    const std::lock_guard<std::mutex> hold(engineLock());
    audio->samples.clear();
    audio->sampleRate = 0;
    if (const Outcome prepared = prepare(); prepared != Outcome::Done)
        return prepared;
    if (stop.load())
        return Outcome::Stopped;
    audio->sampleRate = espeak_ng_GetSampleRate();
    current = {audio, &stop};
    const QByteArray utf8 = text.toUtf8();
    const espeak_ng_STATUS status =
        espeak_ng_Synthesize(utf8.constData(), static_cast<size_t>(utf8.size()) + 1, 0,
                             POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    current = {};
    if (stop.load() || status == ENS_SPEECH_STOPPED)
        return Outcome::Stopped;
    return status == ENS_OK ? Outcome::Done : Outcome::UnusableVoice;
}

} // namespace Speech
