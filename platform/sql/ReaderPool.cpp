/*
 * Runs read tasks on a fixed set of threads. Each thread opens its own read-only connection the
 * first time it takes a task and pulls tasks from one queue guarded by m_mutex. run waits for a
 * task or for closing, opens the connection if needed, and records it in thread-locals so that
 * sync called from inside a task runs inline. It then runs the task inside one transaction. close
 * sets the closed flag, hands every queued task the closed error and joins the threads.
 */
#include "platform/sql/ReaderPool.h"

#include "platform/concurrency/MutexLocker.h"
#include "platform/sql/Database.h"

#include <QDebug>
#include <pthread.h>
#include <sqlite3.h>

namespace Platform::Sql {

namespace {
// Kept as a pair so that currentConnection answers only for the pool whose task is running;
// another pool asking on this thread gets nullptr.
thread_local Database* currentReader = nullptr;
thread_local const ReaderPool* currentPool = nullptr;
} // namespace

ReaderPool::ReaderPool(QString path, Configuration configuration, int count)
    : m_path(std::move(path))
    , m_configuration(std::move(configuration)) {
    // Readers use the reader preparation in place of the writer's, with foreign keys off.
    m_configuration.prepareDatabase = m_configuration.prepareReader;
    m_configuration.foreignKeysEnabled = false;
    // Opened read-only: whatever a task prepares, the file is not written through them.
    m_configuration.readonly = true;
    m_configuration.label += QStringLiteral(".read");
    for (int index = 0; index < count; ++index) {
        m_threads.emplace_back([this] { run(); });
    }
}

ReaderPool::~ReaderPool() {
    close();
}

void ReaderPool::close() {
    std::deque<Task> dropped;
    {
        MutexLocker lock(m_mutex);
        m_closed = true;
        // The taken tasks run after the lock is released, so a task that calls async, which locks
        // m_mutex, does not block here.
        dropped = std::exchange(m_tasks, {});
    }
    m_wake.notifyAll();
    for (Task& task : dropped) {
        task(nullptr, closedError());
    }
    for (std::thread& thread : m_threads) {
        if (thread.get_id() == std::this_thread::get_id()) {
            // Closed by one of its own tasks: the thread cannot join itself.
            thread.detach();
        } else if (thread.joinable()) {
            thread.join();
        }
    }
    m_threads.clear();
}

Database* ReaderPool::currentConnection() const {
    return currentPool == this ? currentReader : nullptr;
}

std::exception_ptr ReaderPool::closedError() {
    return std::make_exception_ptr(DatabaseError(SQLITE_MISUSE, QStringLiteral("the database is closed")));
}

void ReaderPool::async(Task task) {
    {
        MutexLocker lock(m_mutex);
        if (!m_closed) {
            m_tasks.push_back(std::move(task));
            m_wake.notifyOne();
            return;
        }
    }
    // Once closed, the task runs at once on the caller's thread rather than being queued.
    task(nullptr, closedError());
}

void ReaderPool::run() {
    pthread_setname_np(pthread_self(), "database.read");
    std::unique_ptr<Database> connection;
    for (;;) {
        Task task;
        {
            MutexLocker lock(m_mutex);
            while (!m_closed && m_tasks.empty()) {
                m_wake.wait(m_mutex);
            }
            // Closing wins over waiting tasks: the thread leaves even with tasks left, since close
            // has already taken and answered them.
            if (m_closed) {
                break;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // An error goes to its task only after its handler has ended, so that this thread
        // keeps no reference to it while the task's caller reads it.
        std::exception_ptr failure;
        try {
            if (!connection) {
                connection = std::make_unique<Database>(m_path, m_configuration);
                connection->execute(QStringLiteral("PRAGMA query_only = 1"));
            }
        } catch (...) {
            // Dropping the half-made connection makes the next task try to open it again.
            connection.reset();
            failure = std::current_exception();
        }
        if (failure) {
            task(nullptr, std::move(failure));
            continue;
        }
        Database& db = *connection;
        currentReader = &db;
        currentPool = this;
        bool ran = false;
        try {
            // One read transaction: every statement of the task reads the same snapshot.
            db.inTransaction([&] {
                ran = true;
                task(&db, nullptr);
            });
        } catch (...) {
            // ran tells a failure to begin the transaction, which goes to the task as its error,
            // from an exception that escaped the task itself. That one is only logged, because
            // calling the task again would run it a second time.
            if (!ran) {
                failure = std::current_exception();
            } else {
                qCritical("Uncaught exception on a database reader");
            }
        }
        currentReader = nullptr;
        currentPool = nullptr;
        if (failure) {
            task(nullptr, std::move(failure));
        }
    }
}

} // namespace Platform::Sql
