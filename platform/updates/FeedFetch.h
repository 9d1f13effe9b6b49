#pragma once

#include <QByteArray>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <memory>

namespace Platform {

// Reads the update feed at `url` with libcurl: TLS peers verified, no proxy from
// the environment, redirects only to addresses the updater accepts, at most 1 MiB.
// Stops early once `*cancelled` turns true. Throws UpdateError: invalidFeed for an
// address that is not allowed, transport for a failed exchange (also a cancelled
// one), httpStatus for any answer other than 200.
QByteArray fetchFeed(const QUrl& url, bool allowLoopbackHTTP,
                     const std::shared_ptr<std::atomic<bool>>& cancelled,
                     std::chrono::seconds timeout = std::chrono::seconds(30));

} // namespace Platform
