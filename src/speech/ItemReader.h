#pragma once

#include "speech/SpeechSynthesis.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>

// Reads a text aloud in Persian without holding up the screen: synthesis and playback run on a
// thread of their own; what they end in comes back to the reader's thread as signals.
class ItemReader : public QObject
{
    Q_OBJECT

  public:
    explicit ItemReader(QObject* parent = nullptr);
    // Stops a reading under way and waits for its thread.
    ~ItemReader() override;

    bool isReading() const { return reading_; }
    // Starts reading text aloud; while a reading is under way, stops it instead.
    void toggle(const QString& text);
    // Stops a reading under way (readingChanged follows once it has stopped).
    void stop();

  signals:
    void readingChanged(bool reading);
    // There is no Persian voice or no sound device: problem says so in Persian.
    void unavailable(const QString& problem);

  private:
    void start(const QString& text);
    void finished(Speech::Outcome outcome);
    void joinWorker();

    std::thread worker_;
    std::shared_ptr<std::atomic_bool> stop_;
    bool reading_ = false;
};
