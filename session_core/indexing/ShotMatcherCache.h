#pragma once

#include "platform/sql/DatabaseQueue.h"
#include "session_core/indexing/ShotMatcher.h"
#include "tokens/token_naming/TokenManager.h"

#include <QString>
#include <memory>
#include <optional>

namespace Keelstone {

// The ShotMatcher of a database queue's connection, kept from one transaction to the
// next until a commit may change what it matches: a shot inserted or deleted, a shot's
// name, nickname or set list changed, a matching pattern changed, or the shot table
// written without rows to tell (its schema). A shot's status, which every new file
// writes, keeps it. A rollback drops it, as it may have been read inside the
// transaction rolled back. Used on the queue's thread only.
class ShotMatcherCache {
public:
    ShotMatcherCache(Platform::Sql::DatabaseQueue& queue, Quillmark::TokenManager& tokenManager,
                     std::optional<QString> documentName);
    // Leaves the connection in a task of the queue: it may go on any thread.
    ~ShotMatcherCache();

    ShotMatcherCache(const ShotMatcherCache&) = delete;
    ShotMatcherCache& operator=(const ShotMatcherCache&) = delete;

    // The kept matcher, or one read from `db` (the queue's connection, inside one of its
    // accesses) now. Throws the database's error.
    const ShotMatcher& matcher(Platform::Sql::Database& db);
    // Drops the kept matcher: the next one is read afresh.
    void reset();

private:
    class Observer;

    std::shared_ptr<Platform::Sql::DatabaseQueueCore> m_core;
    Quillmark::TokenManager& m_tokenManager;
    std::optional<QString> m_documentName;
    std::shared_ptr<Observer> m_observer;
    int m_observerID = 0;
    int m_followerID = 0;
    std::optional<ShotMatcher> m_matcher;
};

} // namespace Keelstone
