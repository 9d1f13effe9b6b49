#pragma once

namespace Platform::Sql {
class DatabaseQueue;
}

namespace Testing {

// Spins the main thread until every observation of `queue`'s database has delivered what
// the commits made so far changed, and what the deliveries posted to the main thread has
// run: two round trips in a row through the database's queue and back through the main
// thread with no fetch under way before or after them, and none begun during them.
// Registrations, commits and tasks queued before the call run before the first. Returns false when
// the observations have not come to rest within `timeoutMs`, a bound for a hung test,
// never a measure.
[[nodiscard]] bool observationsSettle(Platform::Sql::DatabaseQueue& queue, int timeoutMs = 120000);

} // namespace Testing
