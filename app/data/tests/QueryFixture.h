#pragma once

#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/SessionRepository.h"

#include <QString>
#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <vector>

namespace Tessery::QueryTesting {

// A small shoot in a document database prepared as the application prepares one:
//
//   patterns  Capture (capture), JPEG and Web "JPEG" (output)
//   shots     "Look 2" (nickname "B", in progress), "Look 10" (shot),
//             "Empty" (no files), "Dropped" (completed and dropped)
//   Look 2    A_1 (10 B, 3 stars, red; JPEG and Web exist),
//             A_2 (10 B, unrated, no tag; JPEG exists, Web missing),
//             A_10 (10 B, rating 7, blue; only a JPEG row, missing)
//   Look 10   D_1 (20 B, 5 stars, purple; no output rows)
//   Dropped   E_1 (5 B)
//   no shot   u/IMG_2 (100 B), u/IMG_10 (200 B)
struct QueryFixture {
    std::unique_ptr<Platform::Sql::DatabaseQueue> document;
    std::int64_t jpeg = 0;
    std::int64_t web = 0;
    std::int64_t look2 = 0;
    std::int64_t look10 = 0;
    std::int64_t empty = 0;
    std::int64_t dropped = 0;
    std::int64_t a1 = 0;
    std::int64_t a2 = 0;
    std::int64_t a10 = 0;
    std::int64_t d1 = 0;

    // In memory, or in the document file at `path` when given.
    explicit QueryFixture(const QString& path = {}) {
        document = path.isEmpty()
                       ? Platform::Sql::DatabaseQueue::inMemory(Keelstone::SessionRepository::configuration())
                       : std::make_unique<Platform::Sql::DatabaseQueue>(
                             path, Keelstone::SessionRepository::configuration());
        Keelstone::SessionRepository(*document).prepare();
        document->write([&](Platform::Sql::Database& db) {
            const auto pattern = [&](const QString& name, bool isOutput) {
                db.execute(QStringLiteral("INSERT INTO matchingPattern (name, pattern, isOutput, isWizard) "
                                          "VALUES (?, '{Filename}', ?, 0)"),
                           {name, isOutput});
                return db.lastInsertedRowID();
            };
            pattern(QStringLiteral("Capture"), false);
            jpeg = pattern(QStringLiteral("JPEG"), true);
            web = pattern(QStringLiteral("Web \"JPEG\""), true);
            const auto shot = [&](const QString& name, const std::optional<QString>& nickname, int status) {
                db.execute(QStringLiteral("INSERT INTO shotlist (name, nickname, status) VALUES (?, ?, ?)"),
                           {name, nickname, status});
                return db.lastInsertedRowID();
            };
            look2 = shot(QStringLiteral("Look 2"), QStringLiteral("B"), 2);
            look10 = shot(QStringLiteral("Look 10"), std::nullopt, 1);
            empty = shot(QStringLiteral("Empty"), std::nullopt, 0);
            dropped = shot(QStringLiteral("Dropped"), std::nullopt, 1024 + 4);
            const auto file = [&](const QString& path, std::optional<std::int64_t> shotID, int size,
                                  int rating, int tag) {
                db.execute(QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, "
                                          "shotlistId) VALUES (?, ?, ?, ?, ?)"),
                           {path, size, rating, tag, shotID});
                return db.lastInsertedRowID();
            };
            a1 = file(QStringLiteral("Look 2/A_1.IIQ"), look2, 10, 3, 1);
            a2 = file(QStringLiteral("Look 2/A_2.IIQ"), look2, 10, 0, 0);
            a10 = file(QStringLiteral("Look 2/A_10.IIQ"), look2, 10, 7, 5);
            d1 = file(QStringLiteral("Look 10/D_1.IIQ"), look10, 20, 5, 7);
            file(QStringLiteral("Dropped/E_1.IIQ"), dropped, 5, 0, 0);
            file(QStringLiteral("u/IMG_10.IIQ"), std::nullopt, 200, 0, 0);
            file(QStringLiteral("u/IMG_2.IIQ"), std::nullopt, 100, 0, 0);
            const auto output = [&](const QString& path, std::int64_t captureFile, std::int64_t pattern,
                                    bool exists) {
                db.execute(QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, "
                                          "matchingPatternId) VALUES (?, ?, ?, ?)"),
                           {path, exists, captureFile, pattern});
            };
            output(QStringLiteral("jpeg/A_1.jpg"), a1, jpeg, true);
            output(QStringLiteral("web/A_1.jpg"), a1, web, true);
            output(QStringLiteral("jpeg/A_2.jpg"), a2, jpeg, true);
            output(QStringLiteral("web/A_2.jpg"), a2, web, false);
            output(QStringLiteral("jpeg/A_10.jpg"), a10, jpeg, false);
        });
    }

    // Follows `followed` and appends, from the next commit on, the rows each commit
    // changed to `changes` (which must outlive those commits), as an observation
    // would hand them to its refresher. Call inside a write.
    static void recordRowChanges(Platform::Sql::Database& db,
                                 const std::vector<Platform::Sql::FollowedRows>& followed,
                                 std::vector<Platform::Sql::RowChange>& changes) {
        for (const auto& rows : followed) {
            db.followRowChanges(rows);
        }
        db.addCommitObserver([&changes](Platform::Sql::Database& committed, const Platform::Sql::TableSet&) {
            const auto& recorded = committed.committedRowChanges();
            EXPECT_TRUE(recorded.complete);
            changes.insert(changes.end(), recorded.changes.begin(), recorded.changes.end());
        });
    }

    void run(const QString& sql, const Platform::Sql::StatementArguments& arguments = {}) {
        document->write([&](Platform::Sql::Database& db) { db.execute(sql, arguments); });
    }
};

} // namespace Tessery::QueryTesting
