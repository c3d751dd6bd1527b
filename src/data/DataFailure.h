#pragma once

#include <QString>

class QSqlQuery;

#include <functional>

// How a failed read or write of the databases reaches the user: through the handler the
// screens install (an error box), or, while a Collector is alive, a note that the collecting
// handler reports once, itself.
namespace DataFailure {

// Shows a failure's full text to the user; installed once when the application starts.
using Handler = std::function<void(const QString& text)>;
void setHandler(Handler shower);

void report(const QString& message);

class Collector
{
  public:
    Collector();
    ~Collector();
    Collector(const Collector&) = delete;
    Collector& operator=(const Collector&) = delete;

    bool failed() const { return !message_.isEmpty(); }
    QString message() const { return message_; }
    void note(const QString& message);

  private:
    Collector* outer_;
    QString message_;
};

// Runs the reads of one user action; when one fails, shows the headline and the first failure in
// one box (the reads after it are not tried) and returns false.
bool readOrTell(const QString& headline, const std::function<bool()>& read);

// Whether a database error says another program holds the file (SQLite's "busy" or "locked"),
// after the connection's bounded wait for it.
bool isBusy(const QString& detail);

// The words before the driver's own text, which a message about the server keeps on its last line
// (it is in English, for whoever looks after the server).
inline const QString TechnicalDetail = QStringLiteral("جزئیات فنی: ");

// The driver's words as the last line of a message: a line break, TechnicalDetail and the words
// on one line; nothing when there are none.
QString technicalLine(const QString& detail);

// A failure of the database server as the user is told of it: what failed (headline), that
// nothing was stored half-way nor lost, what to do about it, and last the driver's words,
// marked as technical detail (left out when detail is empty).
QString serverFailure(const QString& headline, const QString& detail);

// A save that did not happen, told once: the headline (what was not saved, without a full stop),
// that nothing changed — unless the cause says so already, as a failure of the server does —
// and the cause on the lines after it.
QString unsaved(const QString& headline, const QString& cause);

// The words of the driver about a statement that failed, as the user is told them: from an
// SQLite file as they are (the caller's headline goes before them); from a server as
// serverFailure() tells a failure of the server.
QString ofStatement(const QSqlQuery& query);

// Hands the failure to the handler (with none installed, to the log). A failure because another
// program holds the file says so, and that nothing was stored half-way. No collector notes
// failures while it is being shown.
void show(const QString& message);

} // namespace DataFailure
