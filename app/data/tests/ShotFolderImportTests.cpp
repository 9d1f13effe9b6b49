/*
 * Tests turning the folders under a capture directory into shot candidates and saving them as
 * shots. listed creates the given folders in a temporary directory, lists them with shotFolders
 * and passes the listing to ShotFolderImport::candidates. The candidates hold sorted paths, one
 * column per folder level, and the optional indexes of the set and name columns. saveShots writes
 * candidates into a QueryFixture document, whose shot list is then read back.
 */
#include "app/data/editing/ShotFolderImport.h"
#include "app/data/tests/QueryFixture.h"
#include "platform/sql/Record.h"
#include "session_core/database/Shot.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Tessery;
using Platform::Sql::Database;

namespace {

// Returns the candidates' path strings in the order candidates produced them.
QStringList paths(const ShotFolderImport::Candidates& candidates) {
    QStringList result;
    for (const auto& path : candidates.paths) {
        result << path.path;
    }
    return result;
}

// The QTemporaryDir removes its folders when this function returns, so the candidates are built
// inside it, while the folders still exist.
ShotFolderImport::Candidates listed(const QStringList& folders) {
    QTemporaryDir capture;
    for (const QString& folder : folders) {
        QDir(capture.path()).mkpath(folder);
    }
    return ShotFolderImport::candidates(
        Keelstone::shotFolders(QUrl::fromLocalFile(capture.path()), std::nullopt));
}

// These cases pin down the rules. Paths come out sorted. Only the deepest folders are kept, so
// "Shot 1" is dropped next to "Shot 2/Selects". CaptureOne and hidden folders are skipped. Two
// levels give a set column 0 and a name column 1, while one level gives no set column. No folders
// give nothing.
TEST(ShotFolderImport, KeepsTheDeepestFoldersWithAColumnPerLevel) {
    struct Case {
        QStringList folders;
        QStringList expected;
        QStringList columns;
        std::optional<int> setColumn;
        std::optional<int> nameColumn;
    };
    const Case cases[] = {
        {{"Set B/Shot 3", "Set A/Shot 2", "Set A/Shot 1"},
         {"Set A/Shot 1", "Set A/Shot 2", "Set B/Shot 3"},
         {"1st", "2nd"},
         0,
         1},
        {{"Shot 1", "Shot 2"}, {"Shot 1", "Shot 2"}, {"1st"}, std::nullopt, 0},
        {{"Shot 1", "Shot 2/Selects"}, {"Shot 2/Selects"}, {"1st", "2nd"}, 0, 1},
        {{"Shot 1", "CaptureOne/Cache", ".hidden/x"}, {"Shot 1"}, {"1st"}, std::nullopt, 0},
        {{}, {}, {}, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto result = listed(c.folders);
        EXPECT_EQ(paths(result), c.expected) << c.folders.join(',').toStdString();
        QStringList columns;
        for (const auto& column : result.columns) {
            columns << column.name;
        }
        EXPECT_EQ(columns, c.columns);
        EXPECT_EQ(result.shotSetColumn, c.setColumn);
        EXPECT_EQ(result.shotNameColumn, c.nameColumn);
    }
}

// Four candidates save three shots, because "Look 2" already exists. Its setList stays null rather
// than "Set C", and its nickname stays "B".
TEST(ShotFolderImport, SavesOneShotPerFolderAndCountsOnlyInsertedRows) {
    QueryTesting::QueryFixture fixture;
    const auto result = listed({"Set A/Shot 1", "Set A/Shot 2", "Set B/Shot 3", "Set C/Look 2"});
    const long saved = fixture.document->write(
        [&](Database& db) { return ShotFolderImport::saveShots(db, result.paths, 1, 0); });
    EXPECT_EQ(saved, 3); // "Look 2" exists and keeps its nickname and status
    const auto shots = fixture.document->read([](Database& db) {
        std::map<QString, std::pair<std::optional<QString>, std::optional<QString>>> byName;
        for (const auto& shot : Platform::Sql::fetchAll<Keelstone::Shot>(db)) {
            byName[shot.name] = {shot.setList, shot.nickname};
        }
        return byName;
    });
    EXPECT_EQ(shots.at("Shot 1").first, QStringLiteral("Set A"));
    EXPECT_EQ(shots.at("Shot 3").first, QStringLiteral("Set B"));
    EXPECT_EQ(shots.at("Look 2").first, std::nullopt);
    EXPECT_EQ(shots.at("Look 2").second, QStringLiteral("B"));

    // A fresh fixture with no set column stores no setList on any row.
    QueryTesting::QueryFixture noSets;
    noSets.document->write(
        [&](Database& db) { return ShotFolderImport::saveShots(db, result.paths, 1, std::nullopt); });
    EXPECT_EQ(noSets.document->read([](Database& db) {
        return db.fetchValue<std::int64_t>(
            QStringLiteral("SELECT count(*) FROM shotlist WHERE setList IS NOT NULL"));
    }),
              0);
}

} // namespace
