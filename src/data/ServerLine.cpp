#include "data/ServerLine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QUuid>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ServerLine {

namespace {

// The event loop turns at least this often while a statement runs, so the windows keep painting.
constexpr qint64 TurnEveryMs = 16;
// After the socket is shut down, how long the statement may take to come back; past it the
// thread is left to itself (only a connection that is still being made has no socket to shut).
constexpr qint64 GraceMs = 2000;
// The rows a forward-only statement brings back at a time.
constexpr int RowsPerFetch = 512;

struct Row
{
    QVariantList values;
    QList<bool> nulls;
};

// What a statement run on the line's thread brings back.
struct Answer
{
    bool done = false;
    QSqlError error;
    bool select = false;
    int size = -1;
    int affected = -1;
    QSqlRecord record;
    QList<Row> rows;
    bool more = false; // rows left to fetch (forward-only statements)
};

class Line;

// Every line's thread, so that the program can end them before its statics go: a thread's last
// steps (closing the connection, removing it from Qt's bookkeeping of connections) need them. As
// the application object goes, every line is told to stop and its thread awaited, with a bound: a
// thread held by a server that no longer answers is left behind.
class Threads
{
  public:
    static Threads& only()
    {
        static Threads* const kept = new Threads; // outlives every line's thread
        return *kept;
    }
    void started(const std::shared_ptr<Line>& line);
    void ended();
    static void endAll();

  private:
    std::mutex mutex_;
    std::condition_variable ended_;
    std::vector<std::weak_ptr<Line>> lines_;
    int running_ = 0;
};

struct Job
{
    std::function<void()> work;
    bool over = false;
};

// The thread that holds the PostgreSQL connection, and its queue of work. It lives as long as
// someone waits on it or it has work: a statement given up on may still be running on it.
class Line : public std::enable_shared_from_this<Line>
{
  public:
    struct Query
    {
        std::unique_ptr<QSqlQuery> query;
        QString prepared; // the statement it holds prepared
    };

    static std::shared_ptr<Line> start()
    {
        static const bool endedAtTheEnd = (qAddPostRoutine(&Threads::endAll), true);
        Q_UNUSED(endedAtTheEnd);
        auto line = std::make_shared<Line>();
        Threads::only().started(line);
        std::thread([line]() mutable {
            line->loop();
            line.reset(); // what the thread held goes before the program may end
            Threads::only().ended();
        }).detach();
        return line;
    }

    // Runs work on the line's thread and waits for it; false when it was not over by its
    // deadline (the line is then lost: everything after it is refused at once).
    bool run(std::function<void()> work)
    {
        if (lost_)
            return false;
        return await(queue(std::move(work)));
    }

    // Queues work without waiting for it.
    void post(std::function<void()> work) { queue(std::move(work)); }

    // Ends the thread once its queue is done, without waiting for it: the connection may be
    // released from within Qt's own bookkeeping of connections, which the thread needs too.
    void stop()
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        changed_.notify_all();
    }

    bool lost() const { return lost_; }
    bool connected() const { return connected_; }

    // Whether the server ended the connection while it was idle (its process gone, the server
    // shut down or a standby promoted in its place): the next action then connects anew rather
    // than fail on a connection that is over.
    bool hungUp()
    {
        std::lock_guard lock(mutex_);
        if (socket_ < 0 || running_ || !queue_.empty())
            return false;
        pollfd watched{socket_, POLLRDHUP, 0};
        return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR));
    }

    // On the line's thread only: the PostgreSQL connection, the statements held on it.
    QSqlDatabase& real()
    {
        if (!real_.isValid())
            real_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name_);
        return real_;
    }
    Query& query(quint64 id)
    {
        Query& held = queries_[id];
        if (!held.query)
            held.query = std::make_unique<QSqlQuery>(real());
        return held;
    }
    void forget(quint64 id) { queries_.erase(id); }

    // Keeps a descriptor of the connection's own socket, for the waiting thread to shut down.
    // A descriptor of our own: libpq closes its own when it finds the connection broken, and
    // the number may then be given to another file at once.
    void keepSocket()
    {
        dropSocket();
        const QVariant handle = real().driver()->handle();
        if (!handle.isValid() || (qstrcmp(handle.typeName(), "PGconn*") != 0 &&
                                  qstrcmp(handle.typeName(), "pg_conn*") != 0))
            return;
        const int socket = PQsocket(*static_cast<PGconn* const*>(handle.constData()));
        std::lock_guard lock(mutex_);
        socket_ = socket >= 0 ? ::dup(socket) : -1;
    }
    void closeReal()
    {
        queries_.clear();
        dropSocket();
        real_.close();
    }

  private:
    std::shared_ptr<Job> queue(std::function<void()> work)
    {
        auto job = std::make_shared<Job>();
        job->work = std::move(work);
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
        changed_.notify_all();
        return job;
    }

    void dropSocket()
    {
        std::lock_guard lock(mutex_);
        if (socket_ >= 0)
            ::close(socket_);
        socket_ = -1;
    }

    // Waits for job; on the thread of the event loop, the loop turns meanwhile, painting and
    // taking the window system's events, but neither the user's input nor timers, which wait for
    // the action to end: what they would start (another page of a grid, another save) must not
    // run in the middle of this one, on the same connection. Past the deadline the socket is
    // shut down, and the job is waited for a little longer.
    bool await(const std::shared_ptr<Job>& job)
    {
        QCoreApplication* application = QCoreApplication::instance();
        const bool turning = application && QThread::currentThread() == application->thread();
        QElapsedTimer clock;
        clock.start();
        const qint64 deadline = qint64(AnswerSeconds) * 1000;
        bool shut = false;
        std::unique_lock lock(mutex_);
        for (;;) {
            const qint64 until = shut ? deadline + GraceMs : deadline;
            qint64 slice = std::max<qint64>(until - clock.elapsed(), 0);
            if (turning)
                slice = std::min(slice, TurnEveryMs);
            changed_.wait_for(lock, std::chrono::milliseconds(slice), [&] { return job->over; });
            if (job->over)
                return !shut;
            if (clock.elapsed() >= until) {
                if (shut)
                    return false; // left to itself
                shut = true;
                lost_ = true;
                if (socket_ >= 0)
                    ::shutdown(socket_, SHUT_RDWR);
                continue;
            }
            if (turning) {
                lock.unlock();
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                                QEventLoop::X11ExcludeTimers);
                lock.lock();
            }
        }
    }

    void loop()
    {
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
                if (queue_.empty())
                    break;
                job = queue_.front();
                queue_.pop_front();
                running_ = true;
            }
            job->work();
            connected_ = real_.isOpen();
            std::lock_guard lock(mutex_);
            running_ = false;
            job->over = true;
            changed_.notify_all();
        }
        closeReal();
        if (real_.isValid()) {
            real_ = QSqlDatabase();
            QSqlDatabase::removeDatabase(name_);
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::shared_ptr<Job>> queue_;
    bool stopping_ = false;
    bool running_ = false;
    int socket_ = -1;
    std::atomic<bool> lost_ = false;
    std::atomic<bool> connected_ = false;
    // The line's thread's own.
    const QString name_ = QStringLiteral("senvora-line-") + QUuid::createUuid().toString();
    QSqlDatabase real_;
    std::map<quint64, Query> queries_;
};

void Threads::started(const std::shared_ptr<Line>& line)
{
    std::lock_guard lock(mutex_);
    std::erase_if(lines_, [](const std::weak_ptr<Line>& kept) { return kept.expired(); });
    lines_.push_back(line);
    ++running_;
}

void Threads::ended()
{
    std::lock_guard lock(mutex_);
    --running_;
    ended_.notify_all();
}

void Threads::endAll()
{
    Threads& threads = only();
    std::unique_lock lock(threads.mutex_);
    for (const std::weak_ptr<Line>& kept : threads.lines_) {
        if (const std::shared_ptr<Line> line = kept.lock())
            line->stop();
    }
    threads.ended_.wait_for(lock, std::chrono::milliseconds(GraceMs),
                            [&threads] { return threads.running_ == 0; });
}

// A statement given up on, as the driver's words tell it.
QSqlError overdue()
{
    return QSqlError(QStringLiteral("QPSQL: Unable to get an answer"),
                     QStringLiteral("The server did not answer within %1 s; the connection was "
                                    "given up.")
                         .arg(AnswerSeconds),
                     QSqlError::ConnectionError);
}

// Reads up to limit rows (all when limit is negative) of a statement that ran.
void readRows(QSqlQuery& query, int limit, Answer& answer)
{
    const int width = query.record().count();
    int read = 0;
    while ((limit < 0 || read < limit) && query.next()) {
        Row row;
        for (int field = 0; field < width; ++field) {
            row.values << query.value(field);
            row.nulls << query.isNull(field);
        }
        answer.rows << row;
        ++read;
    }
    answer.more = limit >= 0 && read == limit;
    if (read != limit && query.lastError().isValid())
        answer.error = query.lastError();
}

void runStatement(Line& line, quint64 id, const QString& statement, const QVariantList& values,
                  bool prepared, bool forwardOnly, Answer& answer)
{
    Line::Query& held = line.query(id);
    QSqlQuery& query = *held.query;
    if (query.isForwardOnly() != forwardOnly) {
        query.finish();
        query.setForwardOnly(forwardOnly);
    }
    if (!prepared) {
        held.prepared.clear();
        answer.done = query.exec(statement);
    } else if (held.prepared != statement && !query.prepare(statement)) {
        held.prepared.clear();
    } else {
        held.prepared = statement;
        for (int position = 0; position < values.size(); ++position)
            query.bindValue(position, values.at(position));
        answer.done = query.exec();
    }
    answer.error = query.lastError();
    if (!answer.done)
        return;
    answer.select = query.isSelect();
    answer.size = query.size();
    answer.affected = query.numRowsAffected();
    answer.record = query.record();
    answer.error = QSqlError();
    if (answer.select)
        readRows(query, forwardOnly ? RowsPerFetch : -1, answer);
}

class LineDriver final : public QSqlDriver
{
  public:
    LineDriver() : line_(Line::start()) {}
    ~LineDriver() override { line_->stop(); }
    LineDriver(const LineDriver&) = delete;
    LineDriver& operator=(const LineDriver&) = delete;

    const std::shared_ptr<Line>& line() const { return line_; }
    quint64 newId() const { return ++ids_; }

    // The PostgreSQL driver's, but for the last inserted key, which it asks the server for
    // (SELECT lastval(), an error that ends the transaction when no sequence was used yet): the
    // server's new rows name their keys with RETURNING.
    bool hasFeature(DriverFeature feature) const override
    {
        switch (feature) {
        case Transactions:
        case QuerySize:
        case BLOB:
        case Unicode:
        case PreparedQueries:
        case PositionalPlaceholders:
        case LowPrecisionNumbers:
            return true;
        default:
            return false;
        }
    }

    bool isOpen() const override
    {
        return QSqlDriver::isOpen() && line_->connected() && !line_->lost() && !line_->hungUp();
    }

    bool open(const QString& database, const QString& user, const QString& password,
              const QString& host, int port, const QString& options) override
    {
        auto answer = std::make_shared<Answer>();
        const bool answered =
            line_->run([line = line_, database, user, password, host, port, options, answer] {
                line->closeReal();
                QSqlDatabase& real = line->real();
                real.setDatabaseName(database);
                real.setUserName(user);
                real.setPassword(password);
                real.setHostName(host);
                real.setPort(port);
                real.setConnectOptions(options);
                answer->done = real.open();
                answer->error = real.lastError();
                if (answer->done)
                    line->keepSocket();
            });
        const bool opened = answered && answer->done;
        setLastError(answered ? answer->error : overdue());
        setOpen(opened);
        setOpenError(!opened);
        return opened;
    }

    // Closed in turn on the line's thread, without waiting (see Line::stop).
    void close() override
    {
        line_->post([line = line_] { line->closeReal(); });
        setOpen(false);
        setOpenError(false);
    }

    QSqlResult* createResult() const override;

    bool beginTransaction() override { return onReal(&QSqlDatabase::transaction); }
    bool commitTransaction() override { return onReal(&QSqlDatabase::commit); }
    bool rollbackTransaction() override { return onReal(&QSqlDatabase::rollback); }

  private:
    bool onReal(bool (QSqlDatabase::*step)())
    {
        auto answer = std::make_shared<Answer>();
        const bool answered = line_->run([line = line_, step, answer] {
            QSqlDatabase& real = line->real();
            answer->done = (real.*step)();
            answer->error = real.lastError();
        });
        setLastError(answered ? answer->error : overdue());
        return answered && answer->done;
    }

    std::shared_ptr<Line> line_;
    mutable quint64 ids_ = 0;
};

class LineResult final : public QSqlResult
{
  public:
    explicit LineResult(const LineDriver* driver)
        : QSqlResult(driver), line_(driver->line()), id_(driver->newId())
    {}
    ~LineResult() override
    {
        line_->post([line = line_, id = id_] { line->forget(id); });
    }
    LineResult(const LineResult&) = delete;
    LineResult& operator=(const LineResult&) = delete;

  protected:
    QVariant data(int field) override
    {
        const Row* row = current();
        return row ? row->values.value(field) : QVariant();
    }
    bool isNull(int field) override
    {
        const Row* row = current();
        return !row || row->nulls.value(field, true);
    }
    bool reset(const QString& statement) override { return execute(statement, {}, false); }
    bool prepare(const QString& statement) override
    {
        statement_ = statement;
        return true;
    }
    bool exec() override { return execute(statement_, boundValues(), true); }
    bool fetch(int row) override
    {
        if (row < first_)
            return false;
        while (row >= first_ + rows_.size()) {
            if (!more_ || !fetchMore())
                return false;
        }
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override
    {
        while (more_ && fetchMore()) {
        }
        return !rows_.isEmpty() && fetch(first_ + int(rows_.size()) - 1);
    }
    int size() override { return size_; }
    int numRowsAffected() override { return affected_; }
    QSqlRecord record() const override { return record_; }
    void detachFromResultSet() override
    {
        if (more_)
            line_->post([line = line_, id = id_] { line->query(id).query->finish(); });
        more_ = false;
        first_ += int(rows_.size());
        rows_.clear();
    }

  private:
    const Row* current() const
    {
        const int index = at() - first_;
        return index >= 0 && index < rows_.size() ? &rows_.at(index) : nullptr;
    }

    bool execute(const QString& statement, const QVariantList& values, bool prepared)
    {
        rows_.clear();
        first_ = 0;
        more_ = false;
        size_ = affected_ = -1;
        record_ = QSqlRecord();
        auto answer = std::make_shared<Answer>();
        const bool answered = line_->run([line = line_, id = id_, statement, values, prepared,
                                          forwardOnly = isForwardOnly(), answer] {
            runStatement(*line, id, statement, values, prepared, forwardOnly, *answer);
        });
        setAt(QSql::BeforeFirstRow);
        if (!answered || !answer->done) {
            setLastError(answered ? answer->error : overdue());
            setActive(false);
            return false;
        }
        size_ = answer->size;
        affected_ = answer->affected;
        record_ = answer->record;
        rows_ = std::move(answer->rows);
        more_ = answer->more;
        if (answer->error.isValid())
            setLastError(answer->error);
        setSelect(answer->select);
        setActive(true);
        return true;
    }

    // The next rows of a forward-only statement, in place of those read.
    bool fetchMore()
    {
        auto answer = std::make_shared<Answer>();
        const bool answered = line_->run([line = line_, id = id_, answer] {
            readRows(*line->query(id).query, RowsPerFetch, *answer);
        });
        first_ += int(rows_.size());
        rows_.clear();
        more_ = false;
        if (!answered) {
            setLastError(overdue());
            return false;
        }
        rows_ = std::move(answer->rows);
        more_ = answer->more;
        if (answer->error.isValid())
            setLastError(answer->error);
        return true;
    }

    std::shared_ptr<Line> line_;
    quint64 id_;
    QString statement_;
    QList<Row> rows_;
    int first_ = 0; // the number of the first row in rows_
    bool more_ = false;
    int size_ = -1;
    int affected_ = -1;
    QSqlRecord record_;
};

QSqlResult* LineDriver::createResult() const
{
    return new LineResult(this);
}

} // namespace

QSqlDatabase addDatabase(const QString& name)
{
    return QSqlDatabase::addDatabase(new LineDriver, name);
}

bool isServerLine(const QSqlDriver* driver)
{
    return dynamic_cast<const LineDriver*>(driver) != nullptr;
}

} // namespace ServerLine
