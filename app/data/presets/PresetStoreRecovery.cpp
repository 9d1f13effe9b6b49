/*
 * Decides how start-up goes on after the preset store failed to open, and builds the texts the
 * user is shown. recoverPresetStore first makes sure the folder is usable, then sorts the failure.
 * A store judged unreadable is renamed aside with its journal files and replaced by a new store
 * from openPresetStore. Any other failure leaves the file in place and keeps presets in memory.
 * Every in-memory outcome goes through keptInMemory, which copies the saved presets when the file
 * can still be read.
 */
#include "app/data/presets/PresetStoreRecovery.h"

#include "app/data/presets/PresetStore.h"
#include "app/data/presets/PresetStoreError.h"
#include "platform/core/SystemErrorWords.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/DatabaseQueue.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sqlite3.h>

namespace Tessery {

namespace {

using Platform::Sql::DatabaseError;
using Platform::Sql::DatabaseQueue;

// Made on the first call and shared by every later one.
const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("photo.vantmere.Tessery-2"),
                                           QStringLiteral("PresetManager"));
    return instance;
}

const char* const sidecarSuffixes[] = {"-journal", "-wal", "-shm"};

// symlink_status does not follow links, so a link whose target is gone still counts as present and
// its name is not reused.
bool entryExists(const QString& path) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), error);
    return !error && status.type() != std::filesystem::file_type::not_found;
}

// True for anything at the path that is not a regular file, such as a folder, and false when
// nothing is there.
bool isFolder(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

// The reason in plain words, without the database's error number or statement.
QString reasonOf(const std::exception& failure, const QString& path) {
    // Checked first, so a folder at the store's path is named as one, whatever error opening it
    // raised.
    if (isFolder(path)) {
        return QStringLiteral("It is a folder, not a file.");
    }
    if (const auto* store = dynamic_cast<const PresetStoreError*>(&failure)) {
        return store->failureReason();
    }
    if (const auto* database = dynamic_cast<const DatabaseError*>(&failure)) {
        // SQLite's own words are the log's (the start-up logs the failure whole).
        switch (database->resultCode()) {
        case SQLITE_NOTADB:
            return QStringLiteral("It is damaged, or it isn’t a preset store.");
        case SQLITE_CORRUPT:
            return QStringLiteral("It is damaged: part of it can’t be read.");
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return QStringLiteral("Another program is using it.");
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return QStringLiteral("It can’t be written, as it or its folder is read-only.");
        case SQLITE_NOMEM:
            return QStringLiteral("There isn’t enough memory.");
        default:
            break;
        }
        // A full or failing disk, a file that cannot be opened: said in the error's own
        // plain words.
        const QString reason = QStringList{database->isStorageFailure() ? database->description() : QString(),
                                           database->failureReason()}
                                   .join(u' ')
                                   .trimmed();
        // The description is added only for storage failures. When both parts are empty, the join
        // and trim leave an empty text and this fallback is used.
        return reason.isEmpty() ? QStringLiteral("It can’t be read.") : reason;
    }
    return Platform::describe(failure);
}

// A store that cannot be read as one: whatever it holds is of no use to a new one.
bool isUnreadableStore(const std::exception& failure, const QString& path) {
    // A folder error returns false here and never reaches the folder check below.
    if (const auto* store = dynamic_cast<const PresetStoreError*>(&failure)) {
        return store->kind() == PresetStoreError::Kind::damaged ||
               store->kind() == PresetStoreError::Kind::wrongSchema;
    }
    if (const auto* database = dynamic_cast<const DatabaseError*>(&failure)) {
        const int code = database->resultCode();
        // Busy, locked and read-only codes fall through to the folder check.
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
            return true;
        }
    }
    // A folder at the store's path cannot be opened as a store, so it is moved aside like a
    // damaged file.
    return isFolder(path);
}

// Renames the store, and the journal files that belong to it (a journal left beside
// a new store would be played back into it), to the first free damaged name.
QString moveAside(const QString& path, const QDate& today) {
    // Example: Presets.db becomes Presets.db.damaged-<today in ISO form>. If that name or any of
    // its journal names exists, the loop tries the same name with -2, then -3, and so on.
    const QString base = path + QStringLiteral(".damaged-") + today.toString(Qt::ISODate);
    // A name counts as taken when it or any of its suffixed names exists, so the moved journals
    // cannot land on an older copy's journals.
    const auto taken = [](const QString& candidate) {
        if (entryExists(candidate)) {
            return true;
        }
        for (const char* suffix : sidecarSuffixes) {
            if (entryExists(candidate + QLatin1String(suffix))) {
                return true;
            }
        }
        return false;
    };
    QString target = base;
    for (int number = 2; taken(target); ++number) {
        target = base + QStringLiteral("-%1").arg(number);
    }
    // A failed rename leaves the store where it is and throws a damaged error, with errno put into
    // words about writing.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData()) != 0) {
        throw PresetStoreError(PresetStoreError::Kind::damaged, path,
                               QStringLiteral("It could not be moved aside: %1.")
                                   .arg(Platform::systemCause(errno, Platform::SystemAccess::write)));
    }
    for (const char* suffix : sidecarSuffixes) {
        // Each journal takes the new name plus its own suffix, so Presets.db-wal ends up beside
        // the target as target-wal.
        const QString journal = path + QLatin1String(suffix);
        if (entryExists(journal)) {
            std::rename(QFile::encodeName(journal).constData(),
                        QFile::encodeName(target + QLatin1String(suffix)).constData());
        }
    }
    return target;
}

// A store in memory, holding a copy of the file's presets when it can be read.
std::unique_ptr<PresetManager> memoryStore(const QString& copyFrom) {
    auto memory = DatabaseQueue::inMemory(presetStoreConfiguration());
    // An empty path, a missing file or a folder skips the copy and yields an empty store.
    if (QFileInfo(copyFrom).isFile()) {
        try {
            auto configuration = presetStoreConfiguration();
            // Opened read-only, so the copy does not write to the file it reads.
            configuration.readonly = true;
            DatabaseQueue file(copyFrom, std::move(configuration));
            file.backup(*memory);
            return std::make_unique<PresetManager>(std::move(memory));
        } catch (const std::exception&) {
            // A new, empty store replaces the target, so nothing from a copy that failed partway
            // is kept.
            memory = DatabaseQueue::inMemory(presetStoreConfiguration());
        }
    }
    return std::make_unique<PresetManager>(std::move(memory));
}

const QString folderRemedy =
    QStringLiteral("Make sure the folder can be written to, then open Tessery again.");
const QString lockedRemedy =
    QStringLiteral("Quit any other program that uses the file, then open Tessery again.");
const QString storeRemedy = QStringLiteral("Move the file aside, then open Tessery again.");

// Only a store another connection holds is helped by quitting another program.
bool isLockedStore(const std::exception& failure) {
    const auto* database = dynamic_cast<const DatabaseError*>(&failure);
    return database != nullptr &&
           (database->resultCode() == SQLITE_BUSY || database->resultCode() == SQLITE_LOCKED);
}

// named is the folder or file the description names. copyFrom is a path to copy presets from, or
// empty for none.
RecoveredPresetStore keptInMemory(const QString& named, QString reason, const QString& copyFrom,
                                  const QString& remedy) {
    RecoveredPresetStore recovered;
    recovered.manager = memoryStore(copyFrom);
    recovered.inMemory = true;
    recovered.description = QStringLiteral("Presets cannot be saved in \u201c%1\u201d.").arg(named);
    recovered.failureReason = std::move(reason);
    // The suggestion mentions the saved presets only when the copy actually brought some into
    // memory.
    const bool copied = recovered.manager->hasStoredPresets();
    recovered.recoverySuggestion =
        QStringLiteral("Tessery keeps presets in memory until it quits%1: changes to them will be lost. %2")
            .arg(copied ? QStringLiteral(", starting from the saved ones") : QString(), remedy);
    return recovered;
}

} // namespace

RecoveredPresetStore recoverPresetStore(const std::exception& failure, const QDate& today) {
    const QString folder = presetStoreFolder();
    const QString path = presetStorePath();
    try {
        // Checked first: when the folder is unusable, neither a move nor a new store can succeed,
        // so the existing file is only read from.
        preparePresetStoreFolder(folder);
    } catch (const PresetStoreError& error) {
        return keptInMemory(folder, error.failureReason(), path, folderRemedy);
    }
    // The file is kept and presets start empty in memory. Only busy or locked codes get the advice
    // to quit another program.
    if (!isUnreadableStore(failure, path)) {
        return keptInMemory(path, reasonOf(failure, path), QString(),
                            isLockedStore(failure) ? lockedRemedy : storeRemedy);
    }
    // Taken before the move, because afterwards nothing is left at the path and a folder there
    // would no longer be named as one.
    const QString reason = reasonOf(failure, path);
    QString movedTo;
    try {
        movedTo = moveAside(path, today);
    } catch (const PresetStoreError& error) {
        // The move's own failure is appended to the first reason.
        return keptInMemory(path, reason + QLatin1Char(' ') + error.failureReason(), QString(), folderRemedy);
    }
    RecoveredPresetStore recovered;
    try {
        recovered.manager = openPresetStore();
    } catch (const std::exception& again) {
        // Logged whole, as the user sees only the plain reason.
        logger().error("Failed to make a new preset store: %{public}s", Platform::describe(again));
        recovered = keptInMemory(path, reasonOf(again, path), QString(), folderRemedy);
        // Set after keptInMemory, which leaves it empty, so the user still learns where the old
        // store went.
        recovered.movedTo = movedTo;
        return recovered;
    }
    recovered.movedTo = movedTo;
    recovered.description = QStringLiteral("The preset store \u201c%1\u201d could not be read.").arg(path);
    recovered.failureReason = reason;
    // Only the file name is shown, since the moved file stays in the store's folder.
    recovered.recoverySuggestion =
        QStringLiteral("It was renamed \u201c%1\u201d and Tessery started with a new, empty preset store.")
            .arg(QFileInfo(movedTo).fileName());
    return recovered;
}

} // namespace Tessery
