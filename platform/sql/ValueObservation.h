#pragma once

#include "platform/concurrency/MainThread.h"
#include "platform/sql/DatabaseCancellable.h"
#include "platform/sql/DatabaseQueue.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Platform::Sql {

// An observed query: `fetch` runs read-only on the database queue, and the tables it
// read (through the authorizer, so views count as the tables under them) make its
// region. After every commit that changed a table of the region it fetches again on
// the queue. Each value, the first one included, is delivered on the main thread.
//
// An observation may also follow the rows of some tables: then, after commits that
// changed only followed tables of its region, `refresh` gets the rows they changed
// (every commit's since the last value) and may make the next value from them
// instead of fetching it all again; it returns nullopt when only a full fetch will
// do. A commit that changed too many rows, or another table of the region, always
// leads to a full fetch.
template <typename T>
class ValueObservation {
public:
    using Fetch = std::function<T(Database&)>;
    using Refresh = std::function<std::optional<T>(Database&, const std::vector<RowChange>&)>;

    explicit ValueObservation(Fetch fetch)
        : m_fetch(std::move(fetch)) {}
    ValueObservation(Fetch fetch, std::vector<FollowedRows> followed, Refresh refresh)
        : m_fetch(std::move(fetch))
        , m_followed(std::move(followed))
        , m_refresh(std::move(refresh)) {}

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
        auto state = std::make_shared<State>();
        state->fetch = m_fetch;
        state->followed = m_followed;
        state->refresh = m_refresh;
        state->onChange = std::move(onChange);
        state->onError = std::move(onError);
        state->core = queue.core();
        if (scheduling == Scheduling::immediate) {
            std::optional<T> initial;
            std::exception_ptr error;
            queue.queue().sync([&] {
                const auto core = state->core.lock();
                state->observerID = core->db->addTransactionObserver(state);
                state->followOrNot(*core->db);
                try {
                    initial.emplace(state->fetchValue(*core->db));
                } catch (...) {
                    error = std::current_exception();
                }
            });
            if (initial) {
                state->onChange(*initial);
            } else if (state->onError) {
                state->onError(error);
            }
        } else {
            queue.queue().async([state] {
                const auto core = state->core.lock();
                if (!core || !core->db || state->cancelled) {
                    return;
                }
                state->observerID = core->db->addTransactionObserver(state);
                state->followOrNot(*core->db);
                state->fetchAndDeliver();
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
    struct State : TransactionObserver, std::enable_shared_from_this<State> {
        Fetch fetch;
        std::function<void(const T&)> onChange;
        std::function<void(std::exception_ptr)> onError;
        std::weak_ptr<DatabaseQueueCore> core;
        std::atomic<bool> cancelled{false};
        int observerID = 0;
        TableSet region;
        bool refetchPending = false;

        std::vector<FollowedRows> followed;
        Refresh refresh;
        std::vector<int> followerIDs;
        TableSet followedTables;
        // The rows changed since the last value; `fullFetchNeeded` when they do not
        // tell all (no value yet, an unfollowed table, too many rows, a failure).
        std::vector<RowChange> changedRows;
        bool fullFetchNeeded = true;

        void follow(Database& db) {
            if (!refresh) {
                return;
            }
            for (const FollowedRows& rows : followed) {
                followerIDs.push_back(db.followRowChanges(rows));
                followedTables.insert(rows.table.toLower());
            }
        }

        // Without the rows (a table gone), every change leads to a full fetch.
        void followOrNot(Database& db) {
            try {
                follow(db);
            } catch (...) {
                unfollow(db);
            }
        }

        void unfollow(Database& db) {
            for (const int id : std::exchange(followerIDs, {})) {
                db.unfollowRowChanges(id);
            }
            followedTables.clear();
        }

        void noteRows(Database& db, const TableSet& changedTables) {
            if (fullFetchNeeded) {
                return;
            }
            const RowChanges& rows = db.committedRowChanges();
            bool onlyFollowed = rows.complete;
            for (const QString& table : changedTables) {
                if (region.contains(table) && !followedTables.contains(table)) {
                    onlyFollowed = false;
                }
            }
            if (!onlyFollowed || followerIDs.empty()) {
                fullFetchNeeded = true;
                changedRows.clear();
                return;
            }
            changedRows.insert(changedRows.end(), rows.changes.begin(), rows.changes.end());
        }

        void databaseDidCommit(Database& db, const TableSet& changedTables) override {
            if (cancelled || !changedTables.intersects(region)) {
                return;
            }
            noteRows(db, changedTables);
            if (refetchPending) {
                return;
            }
            const auto strongCore = core.lock();
            if (!strongCore) {
                return;
            }
            // Fetch once the current access has ended; a pending fetch sees every
            // commit made before it runs.
            refetchPending = true;
            strongCore->queue->async([self = this->shared_from_this()] {
                self->refetchPending = false;
                self->fetchAndDeliver();
            });
        }

        // Fetches read-only (from the changed rows when they tell all) and records
        // the tables read as the new region; a refresh reads a part of what the last
        // full fetch read, so it keeps that region.
        T fetchValue(Database& db) {
            std::optional<T> value;
            const bool full = fullFetchNeeded || !refresh;
            const std::vector<RowChange> rows = std::exchange(changedRows, {});
            // Until this fetch succeeds, the next one starts afresh.
            fullFetchNeeded = true;
            db.execute(QStringLiteral("PRAGMA query_only = 1"));
            try {
                bool refreshed = false;
                const TableSet read = db.recordingReadTables([&] {
                    if (!full) {
                        value = refresh(db, rows);
                        refreshed = value.has_value();
                    }
                    if (!value) {
                        value.emplace(fetch(db));
                    }
                });
                if (refreshed) {
                    region.unite(read);
                } else {
                    region = read;
                }
            } catch (...) {
                db.execute(QStringLiteral("PRAGMA query_only = 0"));
                throw;
            }
            db.execute(QStringLiteral("PRAGMA query_only = 0"));
            fullFetchNeeded = false;
            return std::move(*value);
        }

        void fetchAndDeliver() {
            const auto strongCore = core.lock();
            if (!strongCore || !strongCore->db || cancelled) {
                return;
            }
            auto self = this->shared_from_this();
            try {
                Platform::runOnMain([self, value = fetchValue(*strongCore->db)] {
                    if (!self->cancelled) {
                        self->onChange(value);
                    }
                });
            } catch (...) {
                Platform::runOnMain([self, error = std::current_exception()] {
                    if (!self->cancelled && self->onError) {
                        self->onError(error);
                    }
                });
            }
        }
    };

    Fetch m_fetch;
    std::vector<FollowedRows> m_followed;
    Refresh m_refresh;
};

} // namespace Platform::Sql
