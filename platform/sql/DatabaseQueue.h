#pragma once

#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/SerialQueue.h"
#include "platform/sql/Configuration.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseResult.h"
#include "platform/sql/ReaderPool.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

namespace Platform::Sql {

// The connection and the queue that serialises every access to it, and the read
// connections beside it; shared with the observations made on it, which must not
// outlive it.
struct DatabaseQueueCore {
    std::unique_ptr<SerialQueue> queue;
    std::unique_ptr<Database> db;
    // Set for a file in WAL mode; closed (never reset) when the queue goes.
    std::shared_ptr<ReaderPool> readers;
    // Commits of the writer so far, counted before any other observer hears of one. Counted
    // on the queue, read by an observation's first fetch on a reader.
    std::atomic<std::uint64_t> commits{0};
    // The observations' fetches (ValueObservation): posted so far, and under way (posted,
    // and not yet delivered on the main thread nor dropped). A fetch that posts the next
    // one does so before it counts itself done, so none under way means no observation of
    // this database has a value on its way. Counted by the observations, read by whoever
    // waits for them to be current (the tests' barriers).
    std::atomic<std::uint64_t> fetchesPosted{0};
    std::atomic<int> fetchesUnderWay{0};
    int accessDepth = 0;

    // The queue stops first: a task posted while the queue was closing (an observation's
    // fetch) runs and finds the connection closed while the members it reads still stand.
    ~DatabaseQueueCore() { queue.reset(); }

    // Runs `body` read-only and returns at once: on a read connection in a snapshot of
    // its own when there are readers (and `onWriter` is not set: the writer's own
    // temporary tables), else as a task of the queue. `body` gets nullptr and the error
    // when the database is closed or cannot be read.
    void asyncRead(std::function<void(Database*, std::exception_ptr)> body, bool onWriter = false);
};

// One connection to a database (a file, or a private in-memory database) reached
// only through its own serial queue. `read` runs read-only, `write` in one
// transaction; both block the caller until done and return the function's result
// or rethrow its error. The asynchronous forms call back on the main thread.
class DatabaseQueue {
public:
    // Opens (and creates) the database file at `path`. Throws DatabaseError, for
    // example SQLITE_NOTADB for a file that is not a database.
    explicit DatabaseQueue(const QString& path, Configuration configuration = {});
    static std::unique_ptr<DatabaseQueue> inMemory(Configuration configuration = {});
    ~DatabaseQueue();

    DatabaseQueue(const DatabaseQueue&) = delete;
    DatabaseQueue& operator=(const DatabaseQueue&) = delete;

    const QString& path() const { return m_path; }
    SerialQueue& queue() const { return *m_core->queue; }
    const std::shared_ptr<DatabaseQueueCore>& core() const { return m_core; }

    // Runs `body(Database&)` with writes refused (PRAGMA query_only).
    template <typename F>
    auto read(F&& body) -> std::invoke_result_t<F, Database&> {
        return access([&](Database& db) {
            db.execute(QStringLiteral("PRAGMA query_only = 1"));
            struct Restore {
                Database& db;
                ~Restore() {
                    try {
                        db.execute(QStringLiteral("PRAGMA query_only = 0"));
                    } catch (...) {
                    }
                }
            } restore{db};
            return body(db);
        });
    }

    // Runs `body(Database&)` read-only in one snapshot of the last commit, on a read
    // connection when the queue has them (it waits for no write), else as read().
    template <typename F>
    auto readSnapshot(F&& body) -> std::invoke_result_t<F, Database&> {
        if (const std::shared_ptr<ReaderPool>& readers = m_core->readers) {
            return readers->sync(std::forward<F>(body));
        }
        return read(std::forward<F>(body));
    }

    bool hasReaders() const { return m_core->readers != nullptr; }

    // Runs `body(Database&)` in one transaction: committed when it returns, rolled
    // back when it throws.
    template <typename F>
    auto write(F&& body) -> std::invoke_result_t<F, Database&> {
        using Result = std::invoke_result_t<F, Database&>;
        return access([&](Database& db) -> Result {
            if constexpr (std::is_void_v<Result>) {
                db.inTransaction([&] { body(db); });
            } else {
                std::optional<Result> result;
                db.inTransaction([&] { result.emplace(body(db)); });
                return std::move(*result);
            }
        });
    }

    // Runs `body(Database&)` outside any transaction (pragmas, migrations).
    template <typename F>
    auto writeWithoutTransaction(F&& body) -> std::invoke_result_t<F, Database&> {
        return access(std::forward<F>(body));
    }

    // Runs `work()` as one task of the queue, where the blocking forms above run inline,
    // and hands its result or error to `completion` on the main thread.
    template <typename T, typename F>
    void post(F work, std::function<void(DatabaseResult<T>)> completion) {
        m_core->queue->async([work = std::move(work), completion = std::move(completion)] {
            std::optional<DatabaseResult<T>> result;
            try {
                if constexpr (std::is_void_v<T>) {
                    work();
                    result.emplace();
                } else {
                    result.emplace(work());
                }
            } catch (...) {
                result.emplace(std::current_exception());
            }
            if (completion) {
                Platform::runOnMain([completion, result = std::move(*result)] { completion(result); });
            }
        });
    }

    template <typename T>
    void asyncRead(std::function<T(Database&)> body, std::function<void(DatabaseResult<T>)> completion) {
        post([this, body = std::move(body)] { return read(body); }, std::move(completion));
    }

    template <typename T>
    void asyncWrite(std::function<T(Database&)> body, std::function<void(DatabaseResult<T>)> completion) {
        post([this, body = std::move(body)] { return write(body); }, std::move(completion));
    }

    // Copies the database into `destination`, replacing its content: the last commit,
    // read from a snapshot when the queue has readers (the writer goes on meanwhile).
    void backup(DatabaseQueue& destination);
    // Copies the database into the file at `path`, created when missing, in rollback-
    // journal mode whatever mode this database is in.
    void backup(const QString& path);

private:
    template <typename F>
    auto access(F&& body) -> std::invoke_result_t<F, Database&> {
        return m_core->queue->sync([&]() -> std::invoke_result_t<F, Database&> {
            Database& db = enter();
            struct Leave {
                DatabaseQueueCore& core;
                ~Leave() { --core.accessDepth; }
            } leave{*m_core};
            return body(db);
        });
    }

    Database& enter();
    void openReaders(const Configuration& configuration);

    QString m_path;
    std::shared_ptr<DatabaseQueueCore> m_core;
};

} // namespace Platform::Sql
