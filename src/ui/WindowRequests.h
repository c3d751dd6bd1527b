#pragma once

#include <QObject>

class QWidget;

// What a screen asks of the window flow without knowing the main window: the flow (in app/)
// answers these requests, so that screens below the main window never create one.
class WindowRequests : public QObject
{
    Q_OBJECT

  public:
    static WindowRequests& instance();

  signals:
    // A new main window is wanted (after a theme change, or when the exit is cancelled).
    void mainWindowWanted();
    // The history of the subject with the code, by the scale with the id, modally over parent:
    // the request returns when the history is closed.
    void subjectHistoryWanted(const QString& code, const QString& scaleId, QWidget* parent);

  private:
    WindowRequests() = default;
};
