/*
 * Tests the preset store and the PresetManager in front of it: creating the SQLite file under
 * presetStoreFolder() on first open, refusing or recovering damaged and locked files, and the
 * manager's create, save, duplicate, remove and lookup calls. Most tests open the store with
 * openPresetStore() and check the results in one of two ways. One is the manager's published
 * presets() list, which is updated asynchronously on the main thread and polled with waitForNames.
 * The other is reading the database directly through the queue that PresetStoreAccess exposes.
 * LogCapture records what each operation logs, and the helpers below write raw bytes or run SQL
 * over a separate sqlite3 connection to set up broken or foreign store states.
 */
#include "app/data/presets/PresetManager.h"
#include "app/data/presets/PresetStore.h"
#include "app/data/presets/PresetStoreError.h"
#include "app/data/presets/PresetStoreRecovery.h"
#include "app/data/tests/PresetStoreAccess.h"
#include "app/data/tests/Printers.h"
#include "platform/concurrency/MainThread.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <atomic>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

using namespace Tessery;
using Platform::Sql::Database;

namespace {

// Subsystem handed to LogCapture, so the log checks see the messages the manager records under it.
const QString logSubsystem = QStringLiteral("photo.vantmere.Tessery-2");

// Keeps list order, so an expected order can be compared as a single QStringList.
QStringList names(const std::vector<TokenPreset>& presets) {
    QStringList result;
    for (const TokenPreset& preset : presets) {
        result << preset.name;
    }
    return result;
}

// Waits for the list published on the main thread to have these names.
bool waitForNames(const PresetManager& manager, const QStringList& expected) {
    // Every poll asserts it runs on the main thread, where presets() is read. Returns false if
    // waitUntil gives up before the names match.
    return Testing::waitUntil([&] {
        Platform::assertMainThread();
        return names(manager.presets()) == expected;
    });
}

// Runs SQL on the store file through its own connection, outside the manager.
void runOnFile(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    // ASSERT_EQ in a void helper returns only from runOnFile, so a failed open skips the SQL
    // without stopping the calling test.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* message = nullptr;
    // sqlite3_exec runs semicolon-separated statements in turn, so one string can hold several, as
    // the newer-version test uses.
    const int result = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    EXPECT_EQ(result, SQLITE_OK) << (message != nullptr ? message : "");
    // sqlite3_free accepts null, so this runs whether or not an error message was set.
    sqlite3_free(message);
    // Closing releases this connection's locks before the manager touches the file again.
    sqlite3_close(db);
}

// Built from the same folder function the store uses, so tests can write or inspect the exact file
// the manager opens.
QString storePath() {
    return QDir(presetStoreFolder()).filePath(QStringLiteral("Presets.db"));
}

// Saves a preset without an id and reads it back by name, so the returned copy carries the id the
// store assigned. The dereference assumes the save committed before the read and the name is
// unique; with a duplicate name the fetched row is not pinned to the new one.
TokenPreset stored(PresetManager& manager, const QString& name, PresetKind kind,
                   const QString& pattern = {}) {
    TokenPreset preset{std::nullopt, name, kind, pattern};
    manager.savePreset(preset);
    return *Tessery::PresetStoreAccess::queue(manager).read([&](Database& db) {
        return Platform::Sql::fetchOne<TokenPreset>(
            db, QStringLiteral("SELECT * FROM tokenPreset WHERE name = ?"), {name});
    });
}

TEST(PresetStore, FirstStartCreatesFolderFileAndTable) {
    Platform::assertMainThread();
    // The environment must start without the folder, so the checks below prove openPresetStore
    // creates it.
    ASSERT_FALSE(QFileInfo::exists(presetStoreFolder()));
    const auto manager = openPresetStore();
    EXPECT_TRUE(QFileInfo(presetStoreFolder()).isDir());
    EXPECT_TRUE(QFileInfo(storePath()).isFile());
    EXPECT_TRUE(presetStoreFolder().endsWith(QStringLiteral("/Tessery")));
    EXPECT_TRUE(Tessery::PresetStoreAccess::queue(*manager).read(
        [](Database& db) { return db.tableExists(QStringLiteral("tokenPreset")); }));
    const QStringList columns = Tessery::PresetStoreAccess::queue(*manager).read(
        [](Database& db) { return db.columnNames(QStringLiteral("tokenPreset")); });
    // Checks the exact schema, including column order.
    EXPECT_EQ(columns, (QStringList{"id", "name", "kind", "pattern"}));
    EXPECT_TRUE(manager->presets().empty());
    // A fresh, empty store publishes an empty list and records no fetch error.
    EXPECT_FALSE(manager->lastFetchError().has_value());
}

TEST(PresetStore, ReopeningKeepsPresetsAndMigratesOnce) {
    {
        const auto manager = openPresetStore();
        manager->createPreset(PresetKind::capture);
    }
    const auto manager = openPresetStore();
    ASSERT_TRUE(waitForNames(*manager, {"New Preset"}));
    const auto applied = Tessery::PresetStoreAccess::queue(*manager).read([](Database& db) {
        // A single v1 entry in the migrations table shows the reopen did not apply the migration a
        // second time.
        return db.fetchValues<QString>(QStringLiteral("SELECT identifier FROM grdb_migrations"));
    });
    EXPECT_EQ(applied, std::vector<QString>{"v1"});
}

// 4096 arbitrary bytes carry no valid SQLite header, so opening must throw DatabaseError with
// SQLITE_NOTADB rather than silently replace the file.
TEST(PresetStore, FileThatIsNotADatabaseIsRefused) {
    ASSERT_TRUE(QDir().mkpath(presetStoreFolder()));
    QFile file(storePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    try {
        // FAIL ends the test if the open returns normally, so the catch block is the only passing
        // path.
        openPresetStore();
        FAIL() << "a file that is no database opened";
    } catch (const Platform::Sql::DatabaseError& error) {
        EXPECT_EQ(error.resultCode(), SQLITE_NOTADB);
        EXPECT_FALSE(error.description().isEmpty());
    }
}

// Creating the parent and then a plain file at the folder path makes the folder impossible to
// create. The store must then throw PresetStoreError naming that folder, with a reason and a
// suggestion.
TEST(PresetStore, FolderThatCannotBeCreatedIsReported) {
    // A file stands where the folder should be.
    const QString folder = presetStoreFolder();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        openPresetStore();
        FAIL() << "the store opened without its folder";
    } catch (const PresetStoreError& error) {
        EXPECT_EQ(error.folder(), folder);
        EXPECT_TRUE(error.description().contains(folder));
        EXPECT_FALSE(error.failureReason().isEmpty());
        EXPECT_FALSE(error.recoverySuggestion().isEmpty());
    }
}

// Yields empty bytes when the file can't be opened, so a missing file compares equal to an empty
// array.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The QFile closes when it goes out of scope, flushing the bytes before the caller reads or opens
// the file.
void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A store that is no database goes aside with its journal (played back into a new
// store, the journal would spoil it), under the next free name of the day.
TEST(PresetStoreReliability, AnUnreadableStoreGoesAsideWithItsJournalUnderAFreeName) {
    ASSERT_TRUE(QDir().mkpath(presetStoreFolder()));
    writeBytes(storePath(), QByteArray(4096, 'x'));
    // The fixed day sets the suffix of the damaged name, so the expected file names are
    // predictable.
    const QDate day(2026, 12, 14);
    // Occupies the first candidate name, so recovery has to choose the next free one.
    const QString taken = storePath() + QStringLiteral(".damaged-2026-12-14");
    // Its content later shows that the occupied file was not overwritten.
    writeBytes(taken, "an earlier one");
    try {
        openPresetStore();
        FAIL() << "a file that is no database opened";
    } catch (const std::exception& failure) {
        // A journal SQLite leaves in place (it removes one without a valid header).
        writeBytes(storePath() + QStringLiteral("-journal"), QByteArray(512, 'j'));
        // Recovery receives the caught failure and the day. For a file that is no database it
        // moves the store and its journal aside and opens a new file-backed store.
        const RecoveredPresetStore recovered = recoverPresetStore(failure, day);
        EXPECT_FALSE(recovered.inMemory);
        // Worked name: the store path plus the day suffix is taken, so the result gains "-2".
        EXPECT_EQ(recovered.movedTo, taken + QStringLiteral("-2"));
        EXPECT_TRUE(recovered.description.contains(storePath()));
        EXPECT_EQ(recovered.failureReason, QStringLiteral("It is damaged, or it isn’t a preset store."));
        EXPECT_TRUE(recovered.recoverySuggestion.contains(QStringLiteral("Presets.db.damaged-2026-12-14-2")));
        EXPECT_EQ(contentOf(taken), "an earlier one");
        EXPECT_EQ(contentOf(recovered.movedTo), QByteArray(4096, 'x'));
        // The journal keeps its "-journal" suffix next to the moved store, so the pair stays
        // together.
        EXPECT_EQ(contentOf(recovered.movedTo + QStringLiteral("-journal")), QByteArray(512, 'j'));
        EXPECT_FALSE(QFileInfo::exists(storePath() + QStringLiteral("-journal")));
        ASSERT_NE(recovered.manager, nullptr);
        // One create yields one row, showing the replacement store is writable.
        recovered.manager->createPreset(PresetKind::capture);
        EXPECT_EQ(Tessery::PresetStoreAccess::queue(*recovered.manager).read(&PresetManager::fetchAll).size(),
                  1u);
    }
    // The store path now holds a working database, so a plain open succeeds.
    EXPECT_NO_THROW(openPresetStore());
}

// A later version may add migrations and columns: its store still opens here, with
// its presets, and is left as that version wrote it.
TEST(PresetStoreReliability, AStoreANewerVersionAddedToStillOpens) {
    // The returned manager is a temporary released at the end of this statement, so its connection
    // is gone before runOnFile opens the file.
    openPresetStore()->createPreset(PresetKind::output);
    // Adds a column and a migration id this code does not define; opening must accept both.
    runOnFile(storePath(), "ALTER TABLE tokenPreset ADD COLUMN colour TEXT; "
                           "INSERT INTO grdb_migrations VALUES ('v2');");
    const auto manager = openPresetStore();
    EXPECT_EQ(Tessery::PresetStoreAccess::queue(*manager).read(&PresetManager::fetchAll).size(), 1u);
}

// A sound store that another process holds locked is never moved aside: presets are
// kept in memory for this run and the file stays as it is.
TEST(PresetStoreReliability, AStoreLockedByAnotherProcessIsLeftAlone) {
    // Writes one row so the file has content to compare byte for byte at the end.
    openPresetStore()->createPreset(PresetKind::output);
    const QByteArray before = contentOf(storePath());
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(storePath()).constData(), &other), SQLITE_OK);
    // The second connection holds the exclusive lock until ROLLBACK below, so the manager's open
    // fails although the file is sound.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        openPresetStore();
        // ADD_FAILURE is non-fatal, unlike FAIL, so the test still reaches the rollback and close
        // and the lock is released.
        ADD_FAILURE() << "opened a store locked by another connection";
    } catch (const std::exception& failure) {
        // For a lock failure, recovery moves nothing and returns an empty in-memory manager, with
        // a suggestion about memory and another program.
        const RecoveredPresetStore recovered = recoverPresetStore(failure, QDate::currentDate());
        EXPECT_TRUE(recovered.inMemory);
        EXPECT_TRUE(recovered.movedTo.isEmpty());
        EXPECT_TRUE(recovered.description.contains(storePath()));
        EXPECT_TRUE(recovered.recoverySuggestion.contains(QStringLiteral("in memory")));
        EXPECT_TRUE(recovered.recoverySuggestion.contains(QStringLiteral("other program")));
        ASSERT_NE(recovered.manager, nullptr);
        EXPECT_TRUE(
            Tessery::PresetStoreAccess::queue(*recovered.manager).read(&PresetManager::fetchAll).empty());
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Unchanged bytes and a folder holding only the store file show that no damaged copy or
    // journal was left behind.
    EXPECT_EQ(contentOf(storePath()), before);
    EXPECT_EQ(QDir(presetStoreFolder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Presets.db")});
}

TEST(PresetManager, NewPresetsAreNumberedAcrossKindsAndPublishedInNameOrder) {
    Platform::assertMainThread();
    const auto manager = openPresetStore();
    Platform::LogCapture log(logSubsystem);
    bool everOffMain = false;
    int changes = 0;
    // Records the thread of every presetsChanged emission. Only at least one emission is required,
    // not one per create.
    QObject::connect(manager.get(), &PresetManager::presetsChanged, [&] {
        everOffMain = everOffMain || !Platform::isMainThread();
        ++changes;
    });

    // createPreset returns the stored preset directly, with its id already assigned.
    const TokenPreset capture = manager->createPreset(PresetKind::capture);
    const TokenPreset output = manager->createPreset(PresetKind::output);
    EXPECT_EQ(capture.name, "New Preset");
    EXPECT_EQ(capture.kind, PresetKind::capture);
    EXPECT_EQ(capture.pattern, "");
    ASSERT_TRUE(capture.id.has_value());
    // Numbering spans kinds: the output preset becomes "New Preset 2" because the capture preset
    // already took "New Preset".
    EXPECT_EQ(output.name, "New Preset 2");
    EXPECT_EQ(output.kind, PresetKind::output);
    ASSERT_TRUE(output.id.has_value());
    EXPECT_NE(*capture.id, *output.id);

    ASSERT_TRUE(waitForNames(*manager, {"New Preset", "New Preset 2"}));
    EXPECT_EQ(manager->presets(), (std::vector<TokenPreset>{capture, output}));
    // presets(kind) filters the published list by kind.
    EXPECT_EQ(manager->presets(PresetKind::output), std::vector<TokenPreset>{output});
    EXPECT_FALSE(everOffMain);
    EXPECT_GE(changes, 1);
    // Arguments without "{public}" are stored redacted.
    EXPECT_EQ(log.messages(),
              (QStringList{"Creating a new <private> preset", "Creating a new <private> preset"}));
}

TEST(PresetManager, ChangesMadeOnAWorkerThreadArePublishedOnTheMainThread) {
    const auto manager = openPresetStore();
    // Atomic in case a handler does run on the worker thread, which is exactly what the flag
    // detects.
    std::atomic<bool> everOffMain = false;
    QObject::connect(manager.get(), &PresetManager::presetsAboutToChange,
                     [&] { everOffMain = everOffMain || !Platform::isMainThread(); });
    QObject::connect(manager.get(), &PresetManager::presetsChanged,
                     [&] { everOffMain = everOffMain || !Platform::isMainThread(); });
    std::thread worker([&] {
        manager->createPreset(PresetKind::output);
        // Reads the single row's id through the queue and duplicates it, so the copy becomes "New
        // Preset 2".
        manager->duplicatePresets({Tessery::PresetStoreAccess::queue(*manager).read([](Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT id FROM tokenPreset"));
        })});
    });
    // After the join both writes are committed; the published list still arrives through the main
    // thread while waitForNames polls.
    worker.join();
    EXPECT_TRUE(waitForNames(*manager, {"New Preset", "New Preset 2"}));
    EXPECT_FALSE(everOffMain);
}

// The expected order ignores case and compares digit runs as numbers: "Shot 2" comes before "shot
// 3", which comes before "Shot 10", whereas plain text order would put "Shot 10" before "Shot 2".
TEST(PresetManager, ListUsesTheFinderOrder) {
    const auto manager = openPresetStore();
    for (const char* name : {"Shot 10", "shot 3", "Alpha", "Shot 2"}) {
        stored(*manager, QString::fromUtf8(name), PresetKind::capture);
    }
    EXPECT_TRUE(waitForNames(*manager, {"Alpha", "Shot 2", "shot 3", "Shot 10"}));
}

TEST(PresetManager, SavingNothingDoesNothing) {
    const auto manager = openPresetStore();
    Platform::LogCapture log(logSubsystem);
    // Saving nullopt is a no-op: it writes no log line and no row.
    manager->savePreset(std::nullopt);
    EXPECT_TRUE(log.messages().isEmpty());
    EXPECT_EQ(Tessery::PresetStoreAccess::queue(*manager).read([](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM tokenPreset"));
    }),
              0);
}

TEST(PresetManager, SavingUpdatesAndReinsertsADeletedPresetUnderItsId) {
    const auto manager = openPresetStore();
    TokenPreset preset = manager->createPreset(PresetKind::capture);
    preset.name = QStringLiteral("Portrait");
    preset.pattern = QStringLiteral("{Shot shotName}_{RegexCount 4}{FileExtension}");
    // Changing the kind too shows that saving overwrites every field of the row with that id.
    preset.kind = PresetKind::output;
    Platform::LogCapture log(logSubsystem);
    manager->savePreset(preset);
    // Unlike the create message, the saved name appears in clear.
    EXPECT_EQ(log.messages(), QStringList{"Saving preset 'Portrait'"});
    EXPECT_EQ(manager->preset(preset.id), preset);

    manager->removePresets(preset.id);
    EXPECT_FALSE(manager->preset(preset.id).has_value());
    // Saving after removal inserts the row again under the same id, so preset(id) returns an equal
    // value.
    manager->savePreset(preset);
    EXPECT_EQ(manager->preset(preset.id), preset);
    EXPECT_TRUE(waitForNames(*manager, {"Portrait"}));
}

TEST(PresetManager, RemovingAPresetWithoutIdLogsAndDeletesNothing) {
    const auto manager = openPresetStore();
    const TokenPreset kept = manager->createPreset(PresetKind::capture);
    Platform::LogCapture log(logSubsystem);
    // A preset without an id matches no row; removePreset still logs its name and hands back its
    // argument.
    const TokenPreset loose{std::nullopt, QStringLiteral("New Preset"), PresetKind::capture, QString()};
    EXPECT_EQ(manager->removePreset(loose), loose);
    EXPECT_EQ(log.messages(), QStringList{"Removing preset 'New Preset'"});
    EXPECT_EQ(manager->preset(kept.id), kept);

    EXPECT_EQ(manager->removePreset(kept), kept);
    EXPECT_FALSE(manager->preset(kept.id).has_value());
    EXPECT_TRUE(waitForNames(*manager, {}));
}

TEST(PresetManager, DuplicatingPortraitWhilePortrait2ExistsGivesPortrait3) {
    Platform::assertMainThread();
    const auto manager = openPresetStore();
    const TokenPreset portrait = stored(*manager, QStringLiteral("Portrait"), PresetKind::output,
                                        QStringLiteral("{OutputPattern}/{Filename}"));
    stored(*manager, QStringLiteral("Portrait 2"), PresetKind::capture);
    Platform::LogCapture log(logSubsystem);
    // The copy skips "Portrait 2" even though that preset is a capture preset, so numbering checks
    // names across all kinds.
    manager->duplicatePresets({portrait.id});
    ASSERT_TRUE(waitForNames(*manager, {"Portrait", "Portrait 2", "Portrait 3"}));
    // Name order puts the copy last.
    const TokenPreset copy = manager->presets().back();
    EXPECT_EQ(copy.kind, PresetKind::output);
    EXPECT_EQ(copy.pattern, portrait.pattern);
    EXPECT_NE(copy.id, portrait.id);
    // The number in the first message is the count of ids passed.
    EXPECT_EQ(log.messages(), (QStringList{"Duplicating 1 presets", "Copied Portrait to Portrait 3"}));
}

TEST(PresetManager, DuplicatingSeveralCountsEarlierCopies) {
    const auto manager = openPresetStore();
    const TokenPreset first = stored(*manager, QStringLiteral("Look"), PresetKind::capture);
    const TokenPreset second = stored(*manager, QStringLiteral("Look 2"), PresetKind::capture);
    // Trace: copying "Look" gives "Look 3" because "Look 2" exists; copying "Look 2" numbers from
    // its full name and gives "Look 2 2"; the nullopt entry adds nothing.
    manager->duplicatePresets({first.id, second.id, std::nullopt});
    EXPECT_TRUE(waitForNames(*manager, {"Look", "Look 2", "Look 2 2", "Look 3"}));
}

TEST(PresetManager, EmptySelectionsLogZeroAndChangeNothing) {
    const auto manager = openPresetStore();
    manager->createPreset(PresetKind::capture);
    Platform::LogCapture log(logSubsystem);
    manager->duplicatePresets({});
    manager->removePresets(std::set<PresetManager::PresetID>{});
    // Empty selections still log, with a count of 0.
    EXPECT_EQ(log.messages(), (QStringList{"Duplicating 0 presets", "Removing 0 presets"}));
    EXPECT_TRUE(waitForNames(*manager, {"New Preset"}));
}

TEST(PresetManager, RemovingSeveral) {
    Platform::assertMainThread();
    const auto manager = openPresetStore();
    const TokenPreset a = manager->createPreset(PresetKind::capture);
    const TokenPreset b = manager->createPreset(PresetKind::capture);
    const TokenPreset c = manager->createPreset(PresetKind::output);
    Platform::LogCapture log(logSubsystem);
    // The logged count is 3 including the null id, so it counts the entries passed, not the rows
    // deleted.
    manager->removePresets({a.id, c.id, std::nullopt});
    EXPECT_EQ(log.messages(), QStringList{"Removing 3 presets"});
    EXPECT_TRUE(waitForNames(*manager, {"New Preset 2"}));
    EXPECT_EQ(manager->presets().front(), b);
}

TEST(PresetManager, PatternLookup) {
    const auto manager = openPresetStore();
    const TokenPreset preset =
        stored(*manager, QStringLiteral("Web"), PresetKind::output, QStringLiteral("{Filename}"));
    EXPECT_EQ(manager->pattern(preset.id), QStringLiteral("{Filename}"));
    EXPECT_FALSE(manager->pattern(std::nullopt).has_value());
    manager->removePreset(preset);
    EXPECT_FALSE(manager->pattern(preset.id).has_value());
}

TEST(PresetManager, WritingAnEqualListNotifiesNobody) {
    Platform::assertMainThread();
    const auto manager = openPresetStore();
    manager->createPreset(PresetKind::capture);
    ASSERT_TRUE(waitForNames(*manager, {"New Preset"}));
    QSignalSpy changed(manager.get(), &PresetManager::presetsChanged);
    QSignalSpy aboutToChange(manager.get(), &PresetManager::presetsAboutToChange);
    // setPresets compares against the current list and emits neither signal when the two are
    // equal.
    manager->setPresets(manager->presets());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(aboutToChange.count(), 0);

    std::vector<TokenPreset> renamed = manager->presets();
    renamed.front().name = QStringLiteral("Renamed");
    // One changed name makes the lists differ, so each signal fires exactly once.
    manager->setPresets(renamed);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(aboutToChange.count(), 1);
}

TEST(PresetManager, RowWithUnknownKindIsReportedAndTheListRecovers) {
    Platform::assertMainThread();
    ASSERT_TRUE(QDir().mkpath(presetStoreFolder()));
    {
        const auto manager = openPresetStore();
        manager->createPreset(PresetKind::capture);
    }
    // 'still' is not a known kind; inserting it over a separate connection bypasses the manager's
    // own writes.
    runOnFile(storePath(), "INSERT INTO tokenPreset (name, kind, pattern) VALUES ('Odd', 'still', '')");

    Platform::LogCapture log(logSubsystem);
    const auto manager = openPresetStore();
    // The spy is attached after the open returns and still sees the failure, so the fetch result
    // is delivered later on the main thread.
    QSignalSpy failed(manager.get(), &PresetManager::presetsFetchFailed);
    ASSERT_TRUE(Testing::waitUntil([&] {
        Platform::assertMainThread();
        return manager->lastFetchError().has_value();
    }));
    EXPECT_TRUE(manager->lastFetchError()->contains(QStringLiteral("still")));
    // When the first fetch fails, the published list stays empty rather than partly filled.
    EXPECT_TRUE(manager->presets().empty());
    // Exactly one log entry, at error level, with the fixed prefix checked below.
    ASSERT_EQ(log.entries().size(), 1u);
    EXPECT_EQ(log.entries().front().level, Platform::LogLevel::Error);
    EXPECT_TRUE(log.messages().front().startsWith(
        QStringLiteral("Failed to read presets from the database with error: ")));
    EXPECT_EQ(failed.count(), 1);

    // Reading by id fails too, with the same error.
    const auto oddID = Tessery::PresetStoreAccess::queue(*manager).read([](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT id FROM tokenPreset WHERE name = 'Odd'"));
    });
    // A lookup of that row decodes it too and throws the same kind of error.
    EXPECT_THROW(manager->pattern(oddID), Platform::Sql::RowDecodingError);

    // Not frozen: the next commit reads the list again.
    Tessery::PresetStoreAccess::queue(*manager).write(
        [](Database& db) { db.execute(QStringLiteral("UPDATE tokenPreset SET kind = 'output'")); });
    ASSERT_TRUE(waitForNames(*manager, {"New Preset", "Odd"}));
    // A successful refetch clears the stored error.
    EXPECT_FALSE(manager->lastFetchError().has_value());
}

TEST(PresetManager, NullColumnsFailTheFetch) {
    Platform::assertMainThread();
    const auto manager = openPresetStore();
    manager->createPreset(PresetKind::capture);
    ASSERT_TRUE(waitForNames(*manager, {"New Preset"}));
    Tessery::PresetStoreAccess::queue(*manager).write([](Database& db) {
        // Leaving pattern out gives a row whose missing value makes the list fetch fail.
        db.execute(QStringLiteral("INSERT INTO tokenPreset (name, kind) VALUES ('x', 'capture')"));
    });
    ASSERT_TRUE(Testing::waitUntil([&] {
        Platform::assertMainThread();
        return manager->lastFetchError().has_value();
    }));
    // Unlike a failed first fetch, a failed refetch keeps the last list that was published
    // successfully.
    EXPECT_EQ(names(manager->presets()), QStringList{"New Preset"});
}

// presetKind accepts only the lowercase stored spelling; the capitalised display text gives
// nullopt.
TEST(PresetKindText, DisplayTextIsCapitalised) {
    EXPECT_EQ(displayText(PresetKind::capture), "Capture");
    EXPECT_EQ(displayText(PresetKind::output), "Output");
    EXPECT_EQ(presetKind(QStringLiteral("output")), PresetKind::output);
    EXPECT_FALSE(presetKind(QStringLiteral("Output")).has_value());
}

} // namespace
