#pragma once

#include "app/document/worker/SessionWorker.h"
#include "app/views/inspector/DetailsSection.h"
#include "platform/sql/Database.h"

#include <QLabel>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace ViewTesting {

// A shoot in a new document's database:
//
//   patterns  Capture (capture), JPEG (output)
//   shots     "Hero" (shot), "Detail" (nickname "D", in progress),
//             "Gone Wrong" (completed and dropped)
//   Hero      ten files of 1,000,000 bytes: ratings 1, 3, 5, 2 on four of them, tags
//             red, red, blue on three; JPEG outputs for six, four of which exist
//   Detail    two files of 500 bytes, purple, rated 4
//   no shot   three files of 100 bytes
struct Shoot {
    std::int64_t jpeg = 0;
    std::int64_t hero = 0;
    std::int64_t detail = 0;
    std::int64_t goneWrong = 0;

    explicit Shoot(Tessery::SessionWorker& worker);
};

std::int64_t insertShot(Platform::Sql::Database& db, const QString& name,
                        const std::optional<QString>& nickname, std::int64_t status);
// A column of the shot's row as text; "NULL" for NULL.
QString shotColumn(Tessery::SessionWorker& worker, std::int64_t id, const QString& column);

// The value text of the row `key` in the section named `section` under `root`; fails
// the test when there is none.
QString rowValue(const QWidget* root, const QString& section, const QString& key);
bool rowShown(const QWidget* root, const QString& section, const QString& key);

// Spins the main thread until the observed queries of `queue`'s document have delivered
// what its commits so far changed (see Testing::observationsSettle); fails the test when
// they do not.
void settle(Platform::Sql::DatabaseQueue& queue);
// Waits until the worker's tasks (on Qt's global thread pool) have ended, and runs what
// they posted to the main thread; fails the test when they do not end.
void finishTasks();

} // namespace ViewTesting
