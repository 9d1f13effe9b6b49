#pragma once

#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/sql/DatabaseCancellable.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/ReadOnlyDatabase.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Platform::Sql {

// An observed query: `fetch` reads through a ReadOnlyDatabase, which refuses any
// statement that would write, and the tables it read (through the
// authorizer, so views count as the tables under them) make its region. After every
// commit that changed a table of the region it fetches again. Each value, the first
// one included, is delivered on the main thread, in the order fetched.
//
// On a queue with readers the fetches run on a read connection, in a snapshot of the
// last commit, and never wait for the writer; else they run on the queue. Commits
// coalesce: while a fetch runs, further commits only mark the value stale, and at
// most one fetch waits; it sees every commit made before it starts.
//
// An observation may also follow the rows of some tables: then, after commits that
// changed only followed tables of its region, `refresh` gets the rows they changed
// (every commit's since the last fetch began) and may make the next value from them
// instead of fetching it all again; it returns nullopt when only a full fetch will
// do. Its snapshot may already hold some of those changes, so a refresh reads the
// rows it is told of again rather than applying the changes. A commit that changed
// too many rows, or another table of the region, always leads to a full fetch.
template <typename T>
class ValueObservation {
public:
    using Fetch = std::function<T(ReadOnlyDatabase)>;
    using Refresh = std::function<std::optional<T>(ReadOnlyDatabase, const std::vector<RowChange>&)>;

    explicit ValueObservation(Fetch fetch)
        : m_fetch(std::move(fetch)) {}
    ValueObservation(Fetch fetch, std::vector<FollowedRows> followed, Refresh refresh)
        : m_fetch(std::move(fetch))
        , m_followed(std::move(followed))
        , m_refresh(std::move(refresh)) {}

    // Fetches on the writer's connection even where there are readers: for a query of
    // the writer's own temporary tables, which the readers cannot see.
    ValueObservation& onWriter() {
        m_onWriter = true;
        return *this;
    }

    enum class Scheduling {
        // Every value, the first one included, arrives later through the main
        // thread's event loop.
        async,
        // The first value is fetched and delivered before start() returns; call
        // it on the main thread. Later values arrive as with `async`.
        immediate,
    };

    // Starts observing; values stop when the returned cancellable is cancelled or
    // destroyed. Errors of the fetch go to `onError` (on the main thread).
    [[nodiscard]] DatabaseCancellable start(DatabaseQueue& queue, std::function<void(const T&)> onChange,
                                            std::function<void(std::exception_ptr)> onError = {},
                                            Scheduling scheduling = Scheduling::async) const {
        return startSharing(
            queue,
            [onChange = std::move(onChange)](const std::shared_ptr<const T>& value) { onChange(*value); },
            std::move(onError), scheduling);
    }

    // The same, each value handed over whole: it is never copied on the way, so a large
    // one costs the main thread nothing to keep.
    [[nodiscard]] DatabaseCancellable
    startSharing(DatabaseQueue& queue, std::function<void(const std::shared_ptr<const T>&)> onChange,
                 std::function<void(std::exception_ptr)> onError = {},
                 Scheduling scheduling = Scheduling::async) const {
        auto state = std::make_shared<State>();
        state->fetch = m_fetch;
        state->followed = m_followed;
        state->refresh = m_refresh;
        state->onChange = std::move(onChange);
        state->onError = std::move(onError);
        state->core = queue.core();
        state->onWriter = m_onWriter;
        const bool readers = queue.hasReaders() && !m_onWriter;
        // The first fetch is under way from here: commits made before the observer is
        // registered are told apart by the commit count.
        {
            MutexLocker lock(state->mutex);
            state->scheduled = true;
        }
        if (scheduling == Scheduling::immediate && readers) {
            std::optional<T> initial;
            std::exception_ptr error;
            try {
                initial.emplace(queue.readSnapshot([&](Database& db) { return state->fetchBegun(db); }));
            } catch (...) {
                error = std::current_exception();
                state->fetchFailed();
            }
            state->fetchEnded();
            state->registerOn(queue.queue());
            if (initial) {
                state->onChange(std::make_shared<const T>(std::move(*initial)));
            } else if (state->onError) {
                state->onError(error);
            }
        } else if (scheduling == Scheduling::immediate) {
            std::optional<T> initial;
            std::exception_ptr error;
            queue.queue().sync([&] {
                const auto core = state->core.lock();
                state->registerNow(*core->db);
                try {
                    core->db->execute(QStringLiteral("PRAGMA query_only = 1"));
                    initial.emplace(state->fetchBegun(*core->db));
                    core->db->execute(QStringLiteral("PRAGMA query_only = 0"));
                } catch (...) {
                    error = std::current_exception();
                    core->db->execute(QStringLiteral("PRAGMA query_only = 0"));
                    state->fetchFailed();
                }
                state->fetchEnded();
            });
            if (initial) {
                state->onChange(std::make_shared<const T>(std::move(*initial)));
            } else if (state->onError) {
                state->onError(error);
            }
        } else if (readers) {
            state->registerOn(queue.queue());
            state->post();
        } else {
            queue.queue().async([state] {
                const auto core = state->core.lock();
                if (!core || !core->db || state->cancelled) {
                    return;
                }
                state->registerNow(*core->db);
                state->post();
            });
        }
        return DatabaseCancellable([state] {
            state->cancelled = true;
            if (const auto core = state->core.lock()) {
                core->queue->async([state, weakCore = state->core] {
                    const auto core = weakCore.lock();
                    if (core && core->db && state->observerID != 0) {
                        core->db->removeTransactionObserver(state->observerID);
                        state->unfollow(*core->db);
                    }
                });
            }
        });
    }

private:
    // Lives on three threads: commits reach it on the writer's queue, fetches run on a
    // reader (or that queue), values go to the main thread.
    struct State : TransactionObserver, std::enable_shared_from_this<State> {
        Fetch fetch;
        std::function<void(const std::shared_ptr<const T>&)> onChange;
        std::function<void(std::exception_ptr)> onError;
        std::weak_ptr<DatabaseQueueCore> core;
        // Set by the cancellable (main), read by the fetches, the queue and the deliveries.
        std::atomic<bool> cancelled{false};
        bool onWriter = false;

        // Writer's queue only.
        int observerID = 0;
        std::vector<FollowedRows> followed;
        std::vector<int> followerIDs;
        TableSet followedTables;

        Refresh refresh;

        Mutex mutex;
        // The tables the last fetch read; unknown (every table) before the first.
        std::optional<TableSet> region GUARDED_BY(mutex);
        // A fetch is posted and has not begun / is running / must follow the running one.
        bool scheduled GUARDED_BY(mutex) = false;
        bool running GUARDED_BY(mutex) = false;
        bool stale GUARDED_BY(mutex) = false;
        // Tables outside the region changed while a fetch ran, which may widen it.
        TableSet changedWhileRunning GUARDED_BY(mutex);
        // The rows changed since the last fetch began; `fullFetchNeeded` when they do
        // not tell all (no value yet, an unfollowed table, too many rows, a failure).
        // Each commit's changes are shared by every observation, and joined by the fetch.
        std::vector<std::shared_ptr<const RowChanges>> changedRows GUARDED_BY(mutex);
        bool fullFetchNeeded GUARDED_BY(mutex) = true;
        bool registered GUARDED_BY(mutex) = false;
        // The commit count when the first fetch began, while not registered yet.
        std::optional<std::uint64_t> firstFetchCommits GUARDED_BY(mutex);

        void follow(Database& db) {
            if (!refresh) {
                return;
            }
            for (const FollowedRows& rows : followed) {
                followerIDs.push_back(db.followRowChanges(rows));
                followedTables.insert(rows.table.toLower());
            }
        }

        void unfollow(Database& db) {
            for (const int id : std::exchange(followerIDs, {})) {
                db.unfollowRowChanges(id);
            }
            followedTables.clear();
        }

        // On the writer's queue: from now on commits reach this observation. Commits
        // made after the first fetch's snapshot and before now were missed: fetch all
        // again.
        void registerNow(Database& db) EXCLUDES(mutex) {
            observerID = db.addTransactionObserver(this->shared_from_this());
            try {
                follow(db);
            } catch (...) {
                // Without the rows (a table gone), every change leads to a full fetch.
                unfollow(db);
            }
            const auto strongCore = core.lock();
            MutexLocker lock(mutex);
            registered = true;
            if (firstFetchCommits && strongCore && strongCore->commits.load() != *firstFetchCommits) {
                fullFetchNeeded = true;
                changedRows.clear();
                markStaleLocked();
            }
        }

        void registerOn(SerialQueue& queue) {
            queue.async([self = this->shared_from_this()] {
                const auto strongCore = self->core.lock();
                if (strongCore && strongCore->db && !self->cancelled) {
                    self->registerNow(*strongCore->db);
                }
            });
        }

        void noteRowsLocked(Database& db, const TableSet& changedTables) REQUIRES(mutex) {
            if (fullFetchNeeded) {
                return;
            }
            const std::shared_ptr<const RowChanges>& rows = db.sharedCommittedRowChanges();
            bool onlyFollowed = rows->complete;
            for (const QString& table : changedTables) {
                if ((!region || region->contains(table)) && !followedTables.contains(table)) {
                    onlyFollowed = false;
                }
            }
            if (!onlyFollowed || followerIDs.empty()) {
                fullFetchNeeded = true;
                changedRows.clear();
                return;
            }
            if (!rows->changes.empty()) {
                changedRows.push_back(rows);
            }
        }

        static std::vector<RowChange> joined(const std::vector<std::shared_ptr<const RowChanges>>& commits) {
            std::size_t count = 0;
            for (const auto& commit : commits) {
                count += commit->changes.size();
            }
            std::vector<RowChange> rows;
            rows.reserve(count);
            for (const auto& commit : commits) {
                rows.insert(rows.end(), commit->changes.begin(), commit->changes.end());
            }
            return rows;
        }

        // A fetch follows: the running one's, or one posted now.
        void markStaleLocked() REQUIRES(mutex) {
            if (scheduled) {
                return;
            }
            if (running) {
                stale = true;
                return;
            }
            scheduled = true;
            post();
        }

        void databaseDidCommit(Database& db, const TableSet& changedTables) override EXCLUDES(mutex) {
            if (cancelled) {
                return;
            }
            MutexLocker lock(mutex);
            if (region && !changedTables.intersects(*region)) {
                if (running) {
                    changedWhileRunning.unite(changedTables);
                }
                return;
            }
            noteRowsLocked(db, changedTables);
            markStaleLocked();
        }

        // Counts a fetch, or a delivery of one, under way until the guard goes.
        struct UnderWay {
            std::weak_ptr<DatabaseQueueCore> core;
            explicit UnderWay(std::weak_ptr<DatabaseQueueCore> of)
                : core(std::move(of)) {
                if (const auto strongCore = core.lock()) {
                    strongCore->fetchesUnderWay.fetch_add(1);
                }
            }
            UnderWay(const UnderWay&) = delete;
            UnderWay& operator=(const UnderWay&) = delete;
            ~UnderWay() {
                if (const auto strongCore = core.lock()) {
                    strongCore->fetchesUnderWay.fetch_sub(1);
                }
            }
        };

        void post() {
            const auto strongCore = core.lock();
            if (!strongCore) {
                return;
            }
            strongCore->fetchesPosted.fetch_add(1);
            strongCore->asyncRead(
                [self = this->shared_from_this(),
                 underWay = std::make_shared<UnderWay>(core)](Database* db, std::exception_ptr error) {
                    if (self->cancelled) {
                        return;
                    }
                    if (!db) {
                        self->deliverError(error);
                        return;
                    }
                    std::optional<T> value;
                    try {
                        value.emplace(self->fetchBegun(*db));
                    } catch (...) {
                        error = std::current_exception();
                        self->fetchFailed();
                    }
                    if (value) {
                        self->deliver(std::move(*value));
                    } else {
                        self->deliverError(error);
                    }
                    // Posted after the delivery, so values reach the main thread in order.
                    self->fetchEnded();
                },
                onWriter);
        }

        // Fetches (from the changed rows when they tell all) and records the tables
        // read as the new region; a refresh reads a part of what the last full fetch
        // read, so it keeps that region.
        T fetchBegun(Database& db) EXCLUDES(mutex) {
            bool full = false;
            std::vector<std::shared_ptr<const RowChanges>> commits;
            {
                MutexLocker lock(mutex);
                scheduled = false;
                running = true;
                full = fullFetchNeeded || !refresh;
                commits = std::exchange(changedRows, {});
                // Changes from here on are for the next fetch; its snapshot may hold them.
                fullFetchNeeded = false;
                if (!registered && !firstFetchCommits) {
                    if (const auto strongCore = core.lock()) {
                        firstFetchCommits = strongCore->commits.load();
                    }
                }
            }
            std::optional<T> value;
            bool refreshed = false;
            const TableSet read = db.recordingReadTables([&] {
                if (!full) {
                    value = commits.size() == 1 ? refresh(db, commits.front()->changes)
                                                : refresh(db, joined(commits));
                    refreshed = value.has_value();
                }
                if (!value) {
                    value.emplace(fetch(db));
                }
            });
            MutexLocker lock(mutex);
            if (refreshed && region) {
                region->unite(read);
            } else {
                region = read;
            }
            if (changedWhileRunning.intersects(*region)) {
                fullFetchNeeded = true;
                changedRows.clear();
                stale = true;
            }
            changedWhileRunning.clear();
            return std::move(*value);
        }

        // Until a fetch succeeds, the next one starts afresh.
        void fetchFailed() EXCLUDES(mutex) {
            MutexLocker lock(mutex);
            scheduled = false;
            fullFetchNeeded = true;
            changedRows.clear();
        }

        void fetchEnded() EXCLUDES(mutex) {
            MutexLocker lock(mutex);
            running = false;
            changedWhileRunning.clear();
            if (std::exchange(stale, false)) {
                markStaleLocked();
            }
        }

        void deliver(T value) {
            Platform::runOnMain([self = this->shared_from_this(), underWay = std::make_shared<UnderWay>(core),
                                 value = std::make_shared<const T>(std::move(value))] {
                if (!self->cancelled) {
                    self->onChange(value);
                }
            });
        }

        void deliverError(std::exception_ptr error) {
            Platform::runOnMain(
                [self = this->shared_from_this(), underWay = std::make_shared<UnderWay>(core), error] {
                    if (!self->cancelled && self->onError) {
                        self->onError(error);
                    }
                });
        }
    };

    Fetch m_fetch;
    std::vector<FollowedRows> m_followed;
    Refresh m_refresh;
    bool m_onWriter = false;
};

} // namespace Platform::Sql
