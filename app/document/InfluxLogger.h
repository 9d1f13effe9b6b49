#pragma once

#include "app/document/InfluxPoint.h"
#include "platform/concurrency/ThreadRole.h"

#include <functional>

namespace Platform {
class UserDefaults;
}
namespace Platform::Sql {
class Database;
class DatabaseQueue;
} // namespace Platform::Sql

namespace Tessery {

// Posts the state of a document as one "Session" point to the metrics server.
class InfluxLogger {
public:
    // Reads the metrics settings from `defaults` at each post, so a changed server
    // applies without a restart.
    explicit InfluxLogger(const Platform::UserDefaults& defaults);

    // The process's logger, over the standard user defaults.
    static InfluxLogger& shared();

    // Counts the document in one read of its queue, with whether its metadata has been
    // read, and writes the point; blocks the calling thread, never main. Without a
    // configured server it logs that metrics are off and returns. Throws the database's
    // error, the settings' error, or the write's error; the point is then lost.
    void logSession(Platform::Sql::DatabaseQueue& queue, bool metadataScanned) const
        EXCLUDES(Platform::mainThread);

    // The point of the document, read inside the caller's database access; the colour
    // and rating counts only when the metadata has been read.
    static InfluxPoint sessionPoint(Platform::Sql::Database& db, bool metadataScanned);

private:
    const Platform::UserDefaults& m_defaults;
};

} // namespace Tessery
