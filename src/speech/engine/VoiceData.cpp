#include "speech/engine/VoiceData.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace VoiceData {
namespace {

// The phoneme tables, the intonations, the Persian dictionary and the Persian voice's settings.
constexpr const char* voiceFiles[] = {"phontab",     "phonindex", "phondata",
                                      "intonations", "fa_dict",   "lang/ira/fa"};

// Far above the largest file of any espeak-ng voice (a few megabytes).
constexpr off_t largestFile = off_t(64) << 20;

bool isVoiceFile(const struct stat& status)
{
    return S_ISREG(status.st_mode) && status.st_size > 0 && status.st_size <= largestFile;
}

enum class Found
{
    Missing,
    Usable,
    Unusable,
};

// The type is checked before the open (opening a device or a pipe may block or act) and again
// on the opened file, which may have been swapped in between; the open never waits.
Found examine(const QByteArray& path)
{
    struct stat status
    {
    };
    if (::stat(path.constData(), &status) != 0)
        return errno == ENOENT ? Found::Missing : Found::Unusable;
    if (!isVoiceFile(status))
        return Found::Unusable;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Found::Unusable;
    const bool usable = ::fstat(fd, &status) == 0 && isVoiceFile(status);
    ::close(fd);
    return usable ? Found::Usable : Found::Unusable;
}

} // namespace

Speech::Outcome check(const QString& folder)
{
    if (folder.isEmpty())
        return Speech::Outcome::NoVoice;
    bool anyFound = false;
    bool allUsable = true;
    for (const char* name : voiceFiles) {
        const Found found = examine(QFile::encodeName(folder) + '/' + name);
        anyFound = anyFound || found != Found::Missing;
        allUsable = allUsable && found == Found::Usable;
    }
    if (allUsable)
        return Speech::Outcome::Done;
    return anyFound ? Speech::Outcome::UnusableVoice : Speech::Outcome::NoVoice;
}

} // namespace VoiceData
