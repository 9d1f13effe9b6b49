#pragma once

#include "platform/concurrency/MainThread.h"
#include "platform/sql/DatabaseCancellable.h"
#include "platform/sql/DatabaseQueue.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

namespace Platform::Sql {

// An observed query: `fetch` runs read-only on the database queue, and the tables it
// read (through the authorizer, so views count as the tables under them) make its
// region. After every commit that changed a table of the region it fetches again on
// the queue. Each value, the first one included, is delivered on the main thread.
template <typename T>
class ValueObservation {
public:
    using Fetch = std::function<T(Database&)>;

    explicit ValueObservation(Fetch fetch)
        : m_fetch(std::move(fetch)) {}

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
        state->onChange = std::move(onChange);
        state->onError = std::move(onError);
        state->core = queue.core();
        if (scheduling == Scheduling::immediate) {
            std::optional<T> initial;
            std::exception_ptr error;
            queue.queue().sync([&] {
                const auto core = state->core.lock();
                state->observerID = core->db->addTransactionObserver(state);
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

        void databaseDidCommit(Database&, const TableSet& changedTables) override {
            if (cancelled || refetchPending || !changedTables.intersects(region)) {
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

        // Fetches read-only and records the tables read as the new region.
        T fetchValue(Database& db) {
            std::optional<T> value;
            db.execute(QStringLiteral("PRAGMA query_only = 1"));
            try {
                region = db.recordingReadTables([&] { value.emplace(fetch(db)); });
            } catch (...) {
                db.execute(QStringLiteral("PRAGMA query_only = 0"));
                throw;
            }
            db.execute(QStringLiteral("PRAGMA query_only = 0"));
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
};

} // namespace Platform::Sql
