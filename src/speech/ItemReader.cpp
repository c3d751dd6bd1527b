#include "speech/ItemReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

const QString programName = QStringLiteral("senvora-speak");

} // namespace

ItemReader::ItemReader(QObject* parent) : QObject(parent) {}

ItemReader::~ItemReader()
{
    if (!process_)
        return;
    // Nothing waits for the killed program here (one stuck in a read from a dead network folder
    // may take its time to end): it is collected, and its process object deleted, once it has
    // ended.
    process_->disconnect(this);
    process_->setParent(nullptr);
    connect(process_, &QProcess::finished, process_, &QObject::deleteLater);
    process_->kill();
}

QString ItemReader::program()
{
    const QDir executables(QCoreApplication::applicationDirPath());
    for (const QString& candidate :
         {executables.filePath(programName),
          executables.filePath(QStringLiteral(SENVORA_SPEAK_FROM_EXECUTABLE "/") + programName),
          QStringLiteral(SENVORA_SPEAK_BUILT)}) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable())
            return file.absoluteFilePath();
    }
    return {};
}

void ItemReader::toggle(const QString& text)
{
    if (isReading())
        stop();
    else
        start(text);
}

void ItemReader::stop()
{
    if (!process_)
        return;
    stopping_ = true;
    process_->kill();
}

void ItemReader::start(const QString& text)
{
    auto* process = new QProcess(this);
    process_ = process;
    stopping_ = false;
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this,
            [this, process](int status, QProcess::ExitStatus how) {
                ended(process, how == QProcess::NormalExit ? Speech::fromExitStatus(status)
                                                           : Speech::Outcome::UnusableVoice);
            });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended(process, Speech::Outcome::UnusableVoice);
    });
    emit readingChanged(true);
    const QString reader = program();
    if (reader.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, process] { ended(process, Speech::Outcome::UnusableVoice); },
            Qt::QueuedConnection);
        return;
    }
    process->start(reader, {}, QIODevice::WriteOnly);
    if (process_ != process)
        return; // it could not start
    process->write(text.toUtf8());
    process->closeWriteChannel();
}

// A crash of the reading program is a voice the library cannot use: the test goes on.
void ItemReader::ended(QProcess* process, Speech::Outcome outcome)
{
    if (process != process_)
        return;
    process_ = nullptr;
    process->deleteLater();
    if (stopping_)
        outcome = Speech::Outcome::Stopped;
    emit readingChanged(false);
    if (const QString problem = Speech::problem(outcome); !problem.isEmpty())
        emit unavailable(problem);
}
