#pragma once

#include "platform/concurrency/ConditionVariable.h"
#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/StopToken.h"
#include "platform/sql/Configuration.h"

#include <QString>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

namespace Platform::Sql {

class Database;

// Read-only connections to one database file in WAL mode, each served by a thread of
// its own. A task runs on whichever connection is free, inside one read transaction:
// it sees every commit made before its first read and none made while it runs, and
// it never waits for the writer. Tasks are not reentrant across connections: a task
// that reads again through the pool runs inline on its own connection.
class ReaderPool {
public:
    // Connections open on first use, with `configuration`'s reader preparation.
    ReaderPool(QString path, Configuration configuration, int count);
    ~ReaderPool();

    ReaderPool(const ReaderPool&) = delete;
    ReaderPool& operator=(const ReaderPool&) = delete;

    // A task gets its connection, or nullptr and the error that kept it from one
    // (the connection would not open, or the pool closed before the task's turn).
    using Task = std::function<void(Database*, std::exception_ptr)>;

    // Posts a task; once the pool is closed it runs at once with the error.
    void async(Task task);

    // Runs `task` on a free connection and returns its result (or rethrows its error).
    // Throws DatabaseError (SQLITE_MISUSE) once the pool is closed.
    template <typename F>
    auto sync(F&& task) -> std::invoke_result_t<F, Database&> {
        using Result = std::invoke_result_t<F, Database&>;
        if (Database* own = currentConnection()) {
            return task(*own);
        }
        // A packaged task stores the task's error once its handler has ended, so the
        // reader holds no reference to it when the caller wakes: the error is read, and
        // freed, on the caller's thread alone.
        std::packaged_task<Result(Database*, std::exception_ptr)> packaged(
            [&task, token = currentStopToken()](Database* db, std::exception_ptr error) -> Result {
                if (!db) {
                    std::rethrow_exception(std::move(error));
                }
                const StopTokenScope scope(token);
                return task(*db);
            });
        auto future = packaged.get_future();
        async([&packaged](Database* db, std::exception_ptr error) { packaged(db, std::move(error)); });
        return future.get();
    }

    // Ends the threads after the tasks they are running; queued tasks get the error.
    void close();

    // The connection of this pool's task running on the calling thread, or nullptr.
    Database* currentConnection() const;

private:
    void run() EXCLUDES(m_mutex);
    static std::exception_ptr closedError();

    QString m_path;
    Configuration m_configuration;
    Mutex m_mutex;
    ConditionVariable m_wake;
    std::deque<Task> m_tasks GUARDED_BY(m_mutex);
    bool m_closed GUARDED_BY(m_mutex) = false;
    std::vector<std::thread> m_threads;
};

} // namespace Platform::Sql
