#pragma once

#include "speech/SpeechOutcome.h"

#include <QObject>

class QProcess;

// Reads a text aloud in Persian without holding up the screen or putting it at risk: synthesis
// and playback run in a program of their own (senvora-speak: beside the application's
// executable, in ../libexec/senvora from it, or where the build made it), so damaged voice data
// that crashes or hangs the speech library ends only that program. What the reading ends in
// comes back as signals.
class ItemReader : public QObject
{
    Q_OBJECT

  public:
    explicit ItemReader(QObject* parent = nullptr);
    // Kills a reading under way, without waiting for its program to end.
    ~ItemReader() override;

    bool isReading() const { return process_ != nullptr; }
    // Starts reading text aloud; while a reading is under way, stops it instead.
    void toggle(const QString& text);
    // Stops a reading under way at once (readingChanged follows once its program has ended).
    void stop();

    // The reading program, or the empty text when it is not installed.
    static QString program();

  signals:
    void readingChanged(bool reading);
    // There is no usable Persian voice or no sound device: problem says so in Persian.
    void unavailable(const QString& problem);

  private:
    void start(const QString& text);
    void ended(QProcess* process, Speech::Outcome outcome);

    QProcess* process_ = nullptr;
    bool stopping_ = false;
};
