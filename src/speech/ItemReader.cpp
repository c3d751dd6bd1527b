#include "speech/ItemReader.h"

#include "speech/AudioPlayback.h"

ItemReader::ItemReader(QObject* parent) : QObject(parent) {}

ItemReader::~ItemReader()
{
    stop();
    joinWorker();
}

void ItemReader::toggle(const QString& text)
{
    if (reading_)
        stop();
    else
        start(text);
}

void ItemReader::stop()
{
    if (stop_)
        stop_->store(true);
}

void ItemReader::start(const QString& text)
{
    joinWorker(); // the last reading has ended: its thread is done or about to be
    stop_ = std::make_shared<std::atomic_bool>(false);
    reading_ = true;
    emit readingChanged(true);
    worker_ = std::thread([this, text, stop = stop_] {
        Speech::Audio audio;
        Speech::Outcome outcome = Speech::synthesise(text, &audio, *stop);
        if (outcome == Speech::Outcome::Done)
            outcome = AudioPlayback::play(audio, *stop);
        QMetaObject::invokeMethod(
            this, [this, outcome] { finished(outcome); }, Qt::QueuedConnection);
    });
}

void ItemReader::finished(Speech::Outcome outcome)
{
    joinWorker();
    reading_ = false;
    emit readingChanged(false);
    if (const QString problem = Speech::problem(outcome); !problem.isEmpty())
        emit unavailable(problem);
}

void ItemReader::joinWorker()
{
    if (worker_.joinable())
        worker_.join();
}
