#pragma once

#include "app/data/queries/ObservedDocument.h"
#include "app/data/queries/ObservedQuery.h"
#include "app/data/queries/Presence.h"
#include "platform/concurrency/MainThread.h"

#include <QtGlobal>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Tessery {

// What a view holds of one observed query, on the main thread: the query, its
// latest value (the default value until the first fetch delivers) and the error
// of the latest failed fetch. Given an equal query it keeps its observation and
// value; given an unequal one (a parameter changed) it drops the observation and
// starts one for the new query, keeping the value until the new one arrives. A
// failed fetch keeps the value it had and is passed on, never shown as an empty
// result.
template <ObservedQuery Query>
class QueryObserver {
public:
    using Value = typename Query::Value;

    explicit QueryObserver(ObservedDocument document)
        : m_document(document) {}

    QueryObserver(const QueryObserver&) = delete;
    QueryObserver& operator=(const QueryObserver&) = delete;

    // Called with every delivered value, on the main thread.
    std::function<void(const Value&)> onChange;
    // Called with every failed fetch (already logged), on the main thread.
    std::function<void(std::exception_ptr)> onError;

    // Observes `query`; returns whether the observation was (re)started.
    bool setQuery(const Query& query) {
        checkMainThread();
        if (m_query && *m_query == query) {
            return false;
        }
        m_cancellable.cancel();
        m_query = query;
        m_lastError = nullptr;
        m_cancellable = m_document.observeSharing(
            query,
            [this](const std::shared_ptr<const Value>& value) {
                m_value = value;
                m_lastError = nullptr;
                ++m_deliveries;
                if (onChange) {
                    // Held: a delivery inside the callback (a dialog's event loop) replaces m_value.
                    const std::shared_ptr<const Value> delivered = m_value;
                    onChange(*delivered);
                }
            },
            [this](std::exception_ptr error) {
                m_lastError = error;
                if (onError) {
                    onError(error);
                }
            });
        return true;
    }

    // Stops observing; the value stays.
    void stop() {
        m_cancellable.cancel();
        m_query.reset();
    }

    const std::optional<Query>& query() const { return m_query; }
    const Value& value() const { return *m_value; }
    // The latest value, to read on another thread: a later delivery replaces it, never
    // changes it.
    const std::shared_ptr<const Value>& sharedValue() const { return m_value; }
    const std::exception_ptr& lastError() const { return m_lastError; }
    // How many values arrived since this observer was made.
    int deliveries() const { return m_deliveries; }

private:
    static void checkMainThread() {
        if (!Platform::isMainThread()) {
            qFatal("QueryObserver: a query is observed off the main thread");
        }
    }

    ObservedDocument m_document;
    std::optional<Query> m_query;
    std::shared_ptr<const Value> m_value = std::make_shared<const Value>(Query::defaultValue());
    std::exception_ptr m_lastError;
    int m_deliveries = 0;
    // Declared last: cancelled before the callbacks' state goes.
    Platform::Sql::DatabaseCancellable m_cancellable;
};

// A QueryObserver of a query that yields one record or none, holding its
// presence. A new, unequal query follows another record, so it starts missing.
template <ObservedQuery Query>
class PresenceObserver {
public:
    using Record = typename Query::Value::value_type;

    explicit PresenceObserver(ObservedDocument document)
        : m_observer(document) {
        m_observer.onChange = [this](const std::optional<Record>& fetched) {
            m_presence = m_presence.updated(fetched);
            if (onChange) {
                onChange(m_presence);
            }
        };
        m_observer.onError = [this](std::exception_ptr error) {
            if (onError) {
                onError(error);
            }
        };
    }

    std::function<void(const Presence<Record>&)> onChange;
    std::function<void(std::exception_ptr)> onError;

    bool setQuery(const Query& query) {
        const bool restarted = m_observer.setQuery(query);
        if (restarted) {
            m_presence = {};
        }
        return restarted;
    }

    const Presence<Record>& presence() const { return m_presence; }
    const std::exception_ptr& lastError() const { return m_observer.lastError(); }
    int deliveries() const { return m_observer.deliveries(); }

private:
    Presence<Record> m_presence;
    QueryObserver<Query> m_observer;
};

} // namespace Tessery
