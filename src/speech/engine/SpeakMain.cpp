// senvora-speak: reads the UTF-8 text on its standard input aloud in Persian and ends with the
// exit status of its outcome (Speech::exitStatus). The screens run it as a child process, so a
// voice that crashes or hangs the speech library takes only this process down; they stop a
// reading by killing it. SENVORA_SPEECH_DATA and SENVORA_AUDIO_DEVICE are read as the
// application reads them.

#include "speech/engine/AudioPlayback.h"
#include "speech/engine/SpeechSynthesis.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Far longer than any question; more is not read.
constexpr qsizetype longestText = 64 * 1024;

// A question takes well under a second to synthesise on an old laptop; a synthesis still under
// way after this long is stuck in the library, and the alarm's signal ends the program (the
// application tells a voice that cannot be used).
constexpr unsigned longestSynthesisSeconds = 30;

QByteArray standardInput()
{
    QByteArray text;
    char buffer[4096];
    while (text.size() < longestText) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, got);
    }
    return text.left(longestText);
}

} // namespace

int main()
{
    // A reading never outlives the application that asked for it.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const std::atomic_bool stop = false;
    Speech::Audio audio;
    const QString text = QString::fromUtf8(standardInput());
    ::alarm(longestSynthesisSeconds);
    Speech::Outcome outcome = Speech::synthesise(text, &audio, stop);
    ::alarm(0);
    if (outcome == Speech::Outcome::Done)
        outcome = AudioPlayback::play(audio, stop);
    return Speech::exitStatus(outcome);
}
