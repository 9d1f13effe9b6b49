/*
 * Exercises the shot record: its in-memory status flags, set-list trimming and display name, its
 * row round trip and ordering, and updateStatus, which recounts a shot's capture files and
 * existing outputs and writes only the status column. Each database test opens a fresh prepared
 * document and runs its steps inside one queue write or read, so rows added by one test never
 * reach another. The helpers insert rows with raw SQL in a fixed order: output patterns, then the
 * shot, then its capture files and their outputs. That order matters because each output row
 * carries both a capture file id and a pattern id, and those ids are read back from the last
 * inserted row.
 */
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/Shot.h"
#include "session_core/database/tests/DatabaseFixtures.h"

#include <gtest/gtest.h>

using namespace Platform::Sql;
using namespace Keelstone;
using namespace KeelstoneTesting;

namespace {

// The shot is taken by value, so the caller's copy keeps a null id; the new id is read back from
// the connection's last inserted row.
std::int64_t insertShot(Database& db, Shot shot) {
    insert(db, shot);
    return db.lastInsertedRowID();
}

// `files` capture files for the shot, each with one output per output pattern
// `patterns`, of which the first `existing` in file order exist.
void addFiles(Database& db, std::int64_t shotID, int files, const std::vector<std::int64_t>& patterns,
              int existing) {
    // made counts outputs across all files, not per file, so existence fills outputs in file
    // order: with 3 files, 2 patterns and existing 3, file 0 has both outputs present, file 1 its
    // first, and file 2 none.
    int made = 0;
    for (int file = 0; file < files; ++file) {
        // The path embeds the shot id and the file index, so files of different shots never share
        // a path.
        db.execute(QStringLiteral("INSERT INTO captureFile (path, shotlistId) VALUES (?, ?)"),
                   {QStringLiteral("%1/IMG_%2.iiq").arg(shotID).arg(file), shotID});
        const std::int64_t fileID = db.lastInsertedRowID();
        // With an empty patterns list a file gets no outputs at all, which is how tests build
        // shots that have files but nothing to complete.
        for (const std::int64_t pattern : patterns) {
            db.execute(
                QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, "
                               "matchingPatternId) VALUES (?, ?, ?, ?)"),
                {QStringLiteral("out/%1-%2").arg(fileID).arg(pattern), made < existing, fileID, pattern});
            ++made;
        }
    }
}

// The pattern text is fixed as 'x'; the tests rely only on the returned id and the isOutput flag
// of 1.
std::int64_t addOutputPattern(Database& db, const QString& name) {
    db.execute(QStringLiteral("INSERT INTO matchingPattern (name, pattern, isOutput) VALUES (?, 'x', 1)"),
               {name});
    return db.lastInsertedRowID();
}

} // namespace

TEST(Shot, NewShotIsNotShotAndShowsItsNickname) {
    // The constructor takes id, name, nickname and set list in that order, and a new shot starts
    // at notShot.
    const Shot shot(std::nullopt, QStringLiteral("A Long Shot"), QStringLiteral("A Shot"),
                    QStringLiteral("Letters"));
    EXPECT_EQ(shot.status, ShotStatus::notShot());
    // displayName prefers the nickname and falls back to the name, as the shot built from an id
    // and a name alone shows.
    EXPECT_EQ(shot.displayName(), QStringLiteral("A Shot"));
    EXPECT_EQ(shot.setList, QStringLiteral("Letters"));
    EXPECT_EQ(Shot(1, QStringLiteral("Plain")).displayName(), QStringLiteral("Plain"));
}

TEST(Shot, TrimmingSetListRemovesOuterSlashesOnly) {
    // Only slashes at the very ends are stripped: " /a/ " keeps its slashes because spaces sit
    // outside them, "//" trims to an empty string rather than to nullopt, and nullopt replaces the
    // earlier "old" value.
    const std::vector<std::pair<std::optional<QString>, std::optional<QString>>> cases{
        {QStringLiteral("/Set/Sub/"), QStringLiteral("Set/Sub")},
        {QStringLiteral("//"), QString()},
        {QStringLiteral(" /a/ "), QStringLiteral(" /a/ ")},
        {QStringLiteral("Plain"), QStringLiteral("Plain")},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [written, stored] : cases) {
        Shot shot(std::nullopt, QStringLiteral("S"), std::nullopt, QStringLiteral("old"));
        shot.setTrimmingSetList(written);
        // The failure message prints <nil> for a nullopt input so each case can be told apart.
        EXPECT_EQ(shot.trimmingSetList(), stored) << written.value_or(QStringLiteral("<nil>")).toStdString();
    }
}

TEST(Shot, DroppedFlagKeepsTheStatusUnderneath) {
    Shot shot(1, QStringLiteral("S"));
    // completed is raw 4 and the dropped flag is bit 1024, so dropping gives 4 | 1024 = 1028;
    // clearing removes only that bit and restores 4, and clearing twice changes nothing.
    shot.status = ShotStatus::completed();
    shot.setDropped(true);
    EXPECT_EQ(shot.status.rawValue, 1028);
    EXPECT_TRUE(shot.dropped());
    shot.setDropped(false);
    EXPECT_EQ(shot.status.rawValue, 4);
    shot.setDropped(false);
    EXPECT_EQ(shot.status.rawValue, 4);
    EXPECT_FALSE(shot.dropped());
}

TEST(ShotStatus, SortOrderPutsDroppedShotsLast) {
    // Any raw value carrying bit 1024 sorts as 1024 and displays as dropped, whatever its lower
    // bits, so dropped shots sort after the statuses 0, 1, 2 and 4.
    for (const std::int64_t raw : {1024, 1025, 1026, 1028}) {
        EXPECT_EQ(ShotStatus(raw).sortOrder(), 1024) << raw;
        EXPECT_EQ(ShotStatus(raw).displayStatus(), ShotStatus::dropped()) << raw;
    }
    EXPECT_EQ(ShotStatus(2).sortOrder(), 2);
    EXPECT_EQ(ShotStatus(0).sortOrder(), 0);
    // contains is a bit test: 1025 holds shot (1) and dropped (1024) but not completed (4), and
    // notShot, raw 0, has no bits, so it counts as contained.
    EXPECT_TRUE(ShotStatus(1025).contains(ShotStatus::shot()));
    EXPECT_TRUE(ShotStatus(1025).contains(ShotStatus::dropped()));
    EXPECT_FALSE(ShotStatus(1025).contains(ShotStatus::completed()));
    EXPECT_TRUE(ShotStatus(1025).contains(ShotStatus::notShot()));
    EXPECT_EQ(ShotStatus::shot() | ShotStatus::dropped(), ShotStatus(1025));
}

TEST(ShotStatus, FromCounts) {
    // Fields follow the argument order of fromCounts, with the expected raw status last.
    struct Case {
        std::int64_t files;
        std::int64_t outputs;
        bool dropped;
        std::int64_t patterns;
        std::int64_t expected;
    };
    // Rules traced by the cases: no files give 0 whatever the outputs; files with no outputs give
    // 1; outputs reaching files times patterns give 4, and fewer give 2; dropped adds 1024. With 2
    // files and 3 patterns, 6 outputs are needed, so 1 output gives 2.
    const std::vector<Case> cases{
        {0, 0, false, 1, 0},
        {0, 3, false, 1, 0},
        {3, 0, false, 1, 1},
        {3, 3, false, 1, 4},
        {3, 1, false, 1, 2},
        {3, 3, true, 1, 1028},
        {3, 0, true, 1, 1025},
        {0, 0, true, 1, 1024},
        // Two output patterns: every file's two outputs make it complete, one each does not.
        {3, 6, false, 2, 4},
        {3, 3, false, 2, 2},
        {3, 6, true, 2, 1028},
        {2, 1, false, 3, 2},
        // Without output patterns a shot with files stays shot.
        {3, 0, false, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ShotStatus::fromCounts(c.files, c.outputs, c.dropped, c.patterns).rawValue, c.expected)
            << c.files << " files, " << c.outputs << " outputs, " << c.patterns << " patterns";
    }
}

TEST(Shot, RowRoundTripsEveryColumn) {
    // write runs the closure on the document and returns the closure's value.
    auto queue = preparedDocument();
    Shot shot(std::nullopt, QStringLiteral("Look 1"), QStringLiteral("L1"), QStringLiteral("Set/A"));
    // 1026 is raw 2 plus the dropped bit, so the round trip checks that both parts survive
    // storage.
    shot.status = ShotStatus(1026);
    const Shot stored = queue->write([&](Database& db) {
        const auto id = insertShot(db, shot);
        return find<Shot>(db, id);
    });
    // insertShot copied the shot, so its id is still empty and is copied over before comparing.
    EXPECT_FALSE(shot.id.has_value());
    shot.id = stored.id;
    EXPECT_EQ(stored, shot);
    EXPECT_EQ(qHash(stored), qHash(shot));
    // A shot rebuilt from the same id and texts has the default notShot status, so the inequality
    // shows that status takes part in ==.
    EXPECT_NE(stored, Shot(stored.id, stored.name, stored.nickname, stored.setList));
}

TEST(Shot, OrderByNameIsNicknameThenNameNumericallyNullFirst) {
    auto queue = preparedDocument();
    // Expected order: shots without a nickname come first, sorted by name with numbers compared by
    // value (Shot 2 before Shot 10), then shots with a nickname, sorted by it; "a" precedes "B",
    // so the comparison is not plain byte order.
    const auto names = queue->write([](Database& db) {
        insertShot(db, Shot(std::nullopt, QStringLiteral("Shot 10")));
        insertShot(db, Shot(std::nullopt, QStringLiteral("A"), QStringLiteral("B")));
        insertShot(db, Shot(std::nullopt, QStringLiteral("Shot 2")));
        insertShot(db, Shot(std::nullopt, QStringLiteral("Z")));
        insertShot(db, Shot(std::nullopt, QStringLiteral("C"), QStringLiteral("a")));
        QStringList result;
        for (const Shot& shot : Shot::all().orderByName().fetchAll(db)) {
            result << shot.name;
        }
        return result;
    });
    EXPECT_EQ(names, (QStringList{QStringLiteral("Shot 2"), QStringLiteral("Shot 10"), QStringLiteral("Z"),
                                  QStringLiteral("C"), QStringLiteral("A")}));
}

TEST(Shot, UpdateStatusFromFilesAndOutputs) {
    struct Case {
        const char* label;
        int patterns;
        int files;
        int existing;
        std::int64_t before;
        std::int64_t expected;
        int idle = 0; // output patterns that expect no files of this shot
    };
    // idle patterns are output patterns with no outputs for this shot and do not raise the bar,
    // since the cases with patterns expecting none still reach 4. The before column shows that
    // updateStatus keeps the dropped bit: 1026 with files and no existing outputs becomes 1025.
    const std::vector<Case> cases{
        {"no files", 1, 0, 0, 0, 0},
        {"files without outputs", 1, 3, 0, 0, 1},
        {"some outputs", 1, 3, 1, 0, 2},
        {"every output, dropped", 1, 3, 3, 1024, 1028},
        {"two patterns, every output", 2, 3, 6, 0, 4},
        {"two patterns, one output per file", 2, 3, 3, 0, 2},
        {"two patterns, dropped, none", 2, 2, 0, 1026, 1025},
        {"every output, one pattern expecting none", 1, 3, 3, 0, 4, 1},
        {"two patterns met, two expecting none", 2, 2, 4, 0, 4, 2},
        {"some outputs, one pattern expecting none", 1, 3, 2, 0, 2, 1},
        {"files, only patterns expecting none", 0, 2, 0, 0, 1, 2},
    };
    for (const Case& c : cases) {
        // A fresh document per case keeps the patterns and files of earlier cases out of the
        // count.
        auto queue = preparedDocument();
        const auto [value, stored] = queue->write([&](Database& db) {
            std::vector<std::int64_t> patterns;
            for (int p = 0; p < c.patterns; ++p) {
                patterns.push_back(addOutputPattern(db, QStringLiteral("P%1").arg(p)));
            }
            for (int p = 0; p < c.idle; ++p) {
                addOutputPattern(db, QStringLiteral("Idle%1").arg(p));
            }
            Shot shot(std::nullopt, QStringLiteral("Shot"));
            shot.status = ShotStatus(c.before);
            shot.id = insertShot(db, shot);
            addFiles(db, *shot.id, c.files, patterns, c.existing);
            EXPECT_TRUE(shot.updateStatus(db));
            // Both the in-memory status and the stored row are returned, so a case fails if
            // updateStatus changes one without the other.
            return std::pair(shot.status.rawValue, find<Shot>(db, *shot.id).status.rawValue);
        });
        EXPECT_EQ(value, c.expected) << c.label;
        EXPECT_EQ(stored, c.expected) << c.label;
    }
}

TEST(Shot, UpdateStatusWritesOnlyTheStatusAndNeverReinserts) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        Shot shot(std::nullopt, QStringLiteral("Look"), QStringLiteral("L"), QStringLiteral("Set"));
        shot.id = insertShot(db, shot);
        // Two files and no patterns give status shot, raw 1.
        addFiles(db, *shot.id, 2, {}, 0);
        // Another writer renamed the shot meanwhile; this stale value must not undo it.
        db.execute(QStringLiteral("UPDATE shotlist SET name = 'Renamed', nickname = NULL WHERE id = ?"),
                   {*shot.id});
        // updateStatus writes only the status column, so the rename done through SQL survives even
        // though this object still holds the old name and nickname.
        EXPECT_TRUE(shot.updateStatus(db));
        const Shot stored = find<Shot>(db, *shot.id);
        EXPECT_EQ(stored.name, QStringLiteral("Renamed"));
        EXPECT_FALSE(stored.nickname.has_value());
        EXPECT_EQ(stored.setList, QStringLiteral("Set"));
        EXPECT_EQ(stored.status, ShotStatus::shot());

        db.execute(QStringLiteral("DELETE FROM shotlist WHERE id = ?"), {*shot.id});
        // Once the row is gone, updateStatus reports false and leaves the object at notShot, and
        // the count shows that it did not insert a new row.
        EXPECT_FALSE(shot.updateStatus(db));
        EXPECT_EQ(shot.status, ShotStatus::notShot());
        EXPECT_EQ(db.fetchValue<std::int64_t>(QStringLiteral("SELECT COUNT(*) FROM shotlist")), 0);
    });
}

TEST(Shot, DuplicateNicknameRollsTheWholeWriteBack) {
    auto queue = preparedDocument();
    queue->write(
        [](Database& db) { insertShot(db, Shot(std::nullopt, QStringLiteral("A"), QStringLiteral("N"))); });
    try {
        queue->write([](Database& db) {
            insertShot(db, Shot(std::nullopt, QStringLiteral("B")));
            // This insert reuses nickname N; the DatabaseError it raises discards the insert of B
            // as well, so only A remains.
            insertShot(db, Shot(std::nullopt, QStringLiteral("C"), QStringLiteral("N")));
        });
        FAIL() << "a duplicate nickname was stored";
    } catch (const DatabaseError& error) {
        // 19 is the SQLite result code for a constraint failure.
        EXPECT_EQ(error.resultCode(), 19); // SQLITE_CONSTRAINT
    }
    const auto names = queue->read([](Database& db) {
        return db.fetchValues<QString>(QStringLiteral("SELECT name FROM shotlist ORDER BY id"));
    });
    EXPECT_EQ(names, std::vector<QString>{QStringLiteral("A")});
}

TEST(Shot, DuplicateNameFailsTheStatement) {
    auto queue = preparedDocument();
    // A repeated name throws DatabaseError out of the write; this test does not check what the
    // table holds afterwards.
    EXPECT_THROW(queue->write([](Database& db) {
        insertShot(db, Shot(std::nullopt, QStringLiteral("A")));
        insertShot(db, Shot(std::nullopt, QStringLiteral("A")));
    }),
                 DatabaseError);
}
