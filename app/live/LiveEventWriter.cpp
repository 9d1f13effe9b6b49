/*
 * Turns the events a batch holds into database writes: it adds a RAW capture file with its
 * matching shot and output files, removes one, settles a rename by whether the file is there now,
 * updates a stored file's metadata, and records whether a shot's folder exists. Each change runs
 * inside `batch.write` with the batch's database, and errors are logged rather than passed on.
 * Reads the batch made ahead (`batch.readAhead`) are used in place of reading the file again.
 * `batch.writtenFrom` records, for each relative path, which of those reads its row was written
 * from, so a later metadata event in the same batch can skip the write. Status updates of shots
 * that have an id are collected in `batch.changedShots` and done by updateChangedShots.
 */
#include "app/live/LiveEventWriter.h"

#include "app/live/LiveLogger.h"
#include "app/live/LivePaths.h"
#include "platform/log/Logger.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/CaptureFileWrites.h"
#include "session_core/database/Shot.h"
#include "session_core/database/ShotURL.h"
#include "session_core/indexing/CaptureFolderFilter.h"
#include "session_core/indexing/CaptureOneMetadataSources.h"
#include "session_core/indexing/ShotMatcherCache.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QFileInfo>

namespace Tessery {

namespace {

using Keelstone::CaptureFile;
using Keelstone::CaptureOneMetadata;
using Keelstone::Shot;
using Keelstone::ShotURL;
using Platform::Sql::Database;

// An empty optional never equals "cos", so a file whose content type is unknown is not treated as
// a settings file.
bool isSettingsFile(const std::optional<QString>& contentType) {
    return contentType == QStringLiteral("cos");
}

} // namespace

// The shot matcher cache is given the session's token manager and the document name this writer
// stores.
LiveEventWriter::LiveEventWriter(QString captureFolderPath, std::optional<QUrl> outputFolder,
                                 std::optional<QString> documentName, std::optional<QString> testFolderName,
                                 Platform::Sql::DatabaseQueue& dbQueue)
    : m_captureFolderPath(std::move(captureFolderPath))
    , m_outputFolder(std::move(outputFolder))
    , m_documentName(std::move(documentName))
    , m_testFolderName(std::move(testFolderName))
    , m_matchers(std::make_unique<Keelstone::ShotMatcherCache>(dbQueue, Keelstone::sessionTokenManager(),
                                                               m_documentName)) {}

LiveEventWriter::~LiveEventWriter() = default;

QString LiveEventWriter::relativePath(const QUrl& url) const {
    return Tessery::relativePath(m_captureFolderPath, url);
}

// A filter is built on each call with the test folder name, and every verdict other than `kept`
// counts as excluded.
bool LiveEventWriter::isExcluded(const QString& relativePath) const {
    return Keelstone::CaptureFolderFilter(m_testFolderName).path(relativePath) !=
           Keelstone::CaptureFolderFilter::Verdict::kept;
}

// Output patterns are decoded from the batch's database at most once per batch, on first use, and
// the same vector is returned to every later event of that batch.
const std::vector<Keelstone::DecodedOutputPattern>& LiveEventWriter::outputPatterns(LiveBatch& batch) {
    if (!batch.outputPatterns) {
        batch.outputPatterns = Keelstone::decodedOutputPatterns(batch.db, Keelstone::sessionTokenManager());
    }
    return *batch.outputPatterns;
}

// A shot with an id is only noted in `changedShots`, so several events for one shot lead to a
// single status update. A shot without an id is updated at once.
void LiveEventWriter::updateStatus(LiveBatch& batch, Shot& shot) {
    if (shot.id) {
        batch.changedShots.insert(*shot.id);
        return;
    }
    shot.updateStatus(batch.db);
}

// Each shot's status is updated in its own write, so one failure is logged and the other shots are
// still updated. A shot whose row is gone by now is skipped because `fetchOne` finds nothing.
void LiveEventWriter::updateChangedShots(LiveBatch& batch) {
    for (const std::int64_t id : batch.changedShots) {
        try {
            batch.write([&](Database& db) {
                if (std::optional<Shot> shot = Platform::Sql::fetchOne<Shot>(db, id)) {
                    shot->updateStatus(db);
                }
            });
        } catch (const std::exception& error) {
            liveLogger().error("Failed to update the status of shot %ld: %s", static_cast<long>(id),
                               Platform::describe(error));
        }
    }
}

// There are at most two attempts. If the cached matcher names a shot whose row no longer exists,
// the cache is reset and asked again. If that second answer also finds no row, there is no shot.
std::optional<Shot> LiveEventWriter::matchingShot(Database& db, const QString& path) {
    // The matcher keeps only the order and the expressions; the row is read now, with
    // the status (and dropped flag) the file's status update starts from.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const std::optional<std::int64_t> id = m_matchers->matcher(db).shotIDFor(path);
        if (!id) {
            return std::nullopt;
        }
        if (std::optional<Shot> shot = Platform::Sql::fetchOne<Shot>(db, *id)) {
            return shot;
        }
        m_matchers->reset();
    }
    return std::nullopt;
}

// Uses the read-ahead value for this file's path when the batch made one and takes it; otherwise
// the file is read now. `readAhead` reports which read-ahead entry was used, or null when the
// values were read now, so callers can compare reads later.
ResourceValues LiveEventWriter::resourceValues(LiveBatch& batch, const QUrl& url,
                                               const ValuesRead** readAhead) {
    LiveReadAhead* reads = batch.readAhead;
    const ValuesRead* read = reads ? reads->values(url.toLocalFile()) : nullptr;
    if (readAhead) {
        *readAhead = read;
    }
    return read ? read->take() : ResourceValues::read(url);
}

// Returns the read-ahead entry that was used, or nullptr when the sidecars were read now.
const LiveEventWriter::SidecarsRead* LiveEventWriter::readSidecars(LiveBatch& batch,
                                                                   CaptureOneMetadata& metadata) {
    LiveReadAhead* reads = batch.readAhead;
    const SidecarsRead* read = reads ? reads->sidecars(metadata.rawURL.toLocalFile()) : nullptr;
    if (!read) {
        Keelstone::readSidecars(metadata);
        return nullptr;
    }
    // What the read took in before a failure stays, as after a read of its own.
    QUrl url = std::move(metadata.rawURL);
    metadata = read->value;
    metadata.rawURL = std::move(url);
    read->take();
    return read;
}

void LiveEventWriter::updateShotFolder(LiveBatch& batch, const QUrl& url) {
    // Existence is checked once, before the write. A folder with no ShotURL row writes nothing.
    const bool exists = QFileInfo::exists(url.toLocalFile());
    try {
        batch.write([&](Database& db) {
            std::optional<ShotURL> row = ShotURL::find(url, db);
            if (!row) {
                liveLogger().debug("No shot for path %s", url.toString());
                return;
            }
            liveLogger().notice("Found shot %ld for path %s", row->shotlistID, url.toString());
            liveLogger().info("Watched folder %s for shot %ld has %s", lastComponent(url), row->shotlistID,
                              exists ? QStringLiteral("appeared") : QStringLiteral("been deleted"));
            ShotURL::setPathExists(row->shotlistID, exists, db);
        });
    } catch (const std::exception& error) {
        liveLogger().error("Failed to update shot with error: %@", Platform::describe(error));
    }
}

void LiveEventWriter::addFile(LiveBatch& batch, const QUrl& url) {
    const QString path = relativePath(url);
    try {
        const ValuesRead* valuesRead = nullptr;
        const ResourceValues values = resourceValues(batch, url, &valuesRead);
        // Only files whose content type is "raw" are added. Settings and XMP files reach the
        // database through updateMetadata instead.
        if (values.contentType != QStringLiteral("raw")) {
            liveLogger().notice("Not adding to shotlist file %s, it's not a raw image", path);
            return;
        }
        if (isExcluded(path)) {
            liveLogger().notice("Not adding to shotlist file %s, the capture-folder index leaves it out",
                                path);
            return;
        }
        liveLogger().info("Adding file at %s to shotlist", path);
        CaptureOneMetadata metadata(url);
        const SidecarsRead* sidecarsRead = nullptr;
        // A sidecar read that fails is only logged: the file is still added with whatever metadata
        // it took in.
        try {
            sidecarsRead = readSidecars(batch, metadata);
        } catch (const std::exception& error) {
            liveLogger().error("Failed to read metadata for new file %s: %s", path,
                               Platform::describe(error));
        }
        batch.write([&](Database& db) {
            // Must run on the live loop, which is where the matcher cache is used.
            liveLoop.assertCurrent();
            Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
            std::optional<Shot> shot = matchingShot(db, path);
            std::optional<CaptureFile> file = CaptureFile::create(
                path, shot ? shot->id : std::nullopt, metadata, CaptureFile::ResourceValues{values.fileSize});
            if (!file) {
                liveLogger().error("Failed to create new file %s", path);
                return;
            }
            // A stored file of the same path is replaced, with its outputs.
            Keelstone::deleteCaptureFile(db, path);
            // The id is cleared after the old row is deleted, so the insert makes a new row rather
            // than reusing an id.
            file->id = std::nullopt;
            Keelstone::insertCaptureFile(db, *file);
            // Records the reads this row came from, so a later metadata event of the same batch
            // that brings the same reads can skip its write.
            batch.writtenFrom.insert(path, {sidecarsRead, valuesRead});
            liveLogger().notice("Created capture file %s for shot %s", path,
                                shot ? shot->name : QStringLiteral("none"));
            // Without a matching shot, no output files are generated and no status is updated.
            if (!shot) {
                return;
            }
            for (const Keelstone::DecodedOutputPattern& pattern : outputPatterns(batch)) {
                if (const auto output = Keelstone::generateOutputFile(
                        db, *shot, *file, pattern, m_outputFolder, tokenManager, m_documentName)) {
                    liveLogger().notice("Created output file %s", output->description());
                }
            }
            updateStatus(batch, *shot);
        });
    } catch (const std::exception& error) {
        liveLogger().error("Failed to save file at %s to shotlist: %s", path, Platform::describe(error));
    }
}

void LiveEventWriter::removeFile(LiveBatch& batch, const QUrl& url) {
    const QString path = relativePath(url);
    try {
        batch.write([&](Database& db) {
            // The record is dropped before anything else, so a later metadata event in this batch
            // does not take the row as written when it has been removed.
            batch.writtenFrom.remove(path);
            const std::optional<CaptureFile> file = Keelstone::captureFileAt(db, path);
            if (!file) {
                return;
            }
            std::optional<Shot> shot = file->assignedShot().fetchOne(db);
            Keelstone::deleteCaptureFile(db, *file->id);
            if (shot) {
                updateStatus(batch, *shot);
            }
        });
    } catch (const std::exception& error) {
        liveLogger().error("Failed to remove url %s from file list: %s", lastComponent(url),
                           Platform::describe(error));
    }
}

void LiveEventWriter::reconcileRenamedFile(LiveBatch& batch, const QUrl& url) {
    // A rename is settled by whether the file exists now. For example, a rename away from this
    // path finds nothing there and removes the row.
    if (QFileInfo::exists(url.toLocalFile())) {
        liveLogger().notice("%s does exists, adding to shotlist", lastComponent(url));
        addFile(batch, url);
    } else {
        liveLogger().notice("%s does not exist, removing from shotlist", lastComponent(url));
        removeFile(batch, url);
    }
}

void LiveEventWriter::updateMetadata(LiveBatch& batch, const QUrl& url) {
    try {
        const ValuesRead* valuesRead = nullptr;
        const ResourceValues values = resourceValues(batch, url, &valuesRead);
        // Returns without writing when the content type is unknown, when hiddenness is unknown, or
        // when the file is hidden.
        if (!values.contentType || !values.isHidden || *values.isHidden) {
            return;
        }
        QUrl target = url;
        const bool isSettings = isSettingsFile(values.contentType);
        if (isSettings) {
            // A settings file's metadata belongs to its RAW file, so the row looked up and updated
            // is the RAW file's.
            target = rawFileOfSettings(url);
        }
        const QString path = relativePath(target);
        liveLogger().info("Searching for capture file with path %s", path);
        // A row this batch wrote is there: no later event of the batch removed it.
        const bool writtenInBatch = batch.writtenFrom.contains(path);
        const LiveBatch::Reads written = writtenInBatch ? batch.writtenFrom.value(path) : LiveBatch::Reads{};
        const bool known = writtenInBatch ||
                           batch.read([&](Database& db) { return Keelstone::isCaptureFileStored(db, path); });
        if (!known) {
            liveLogger().error("Could not find capture file for %s", path);
            return;
        }
        CaptureOneMetadata metadata(target);
        const SidecarsRead* sidecarsRead = readSidecars(batch, metadata);
        // Skips the write when this batch wrote the row from the very same sidecar read and, for a
        // non-settings file, the same values read. For example, an add followed by a modify of one
        // RAW file in the same batch, both served from one read-ahead, writes once.
        if (writtenInBatch && sidecarsRead && written.sidecars == sidecarsRead &&
            (isSettings || written.values == valuesRead)) {
            liveLogger().notice("Updated metadata of %s", path);
            return;
        }
        // Only the metadata columns (and a RAW file's size) of the row that still has
        // this path: a row deleted meanwhile is not brought back, its shot and outputs stay.
        const bool updated = batch.write([&](Database& db) {
            std::optional<CaptureFile> file = Keelstone::captureFileAt(db, path);
            if (!file) {
                return false;
            }
            const CaptureFile stored = *file;
            file->updateMetadata(metadata);
            // A file written in place appeared with the size it had then; its writer
            // closing it is when the size is final.
            const bool withSize = !isSettings && values.fileSize;
            if (withSize) {
                file->fileSize = *values.fileSize;
            }
            // A RAW file's sidecars come with several events each; the first brings the row
            // up to date, and the rest need not write it again.
            if (*file != stored) {
                Keelstone::updateCaptureFileMetadata(db, *file, withSize);
            }
            // A settings file leaves the size as it was written.
            batch.writtenFrom.insert(path, {sidecarsRead, isSettings ? written.values : valuesRead});
            return true;
        });
        // `updated` is false when the row was deleted before this write, and then no update is
        // logged.
        if (updated) {
            liveLogger().notice("Updated metadata of %s", path);
        }
    } catch (const std::exception& error) {
        liveLogger().error("Failed to update metadata of %s: %s", lastComponent(url),
                           Platform::describe(error));
    }
}

} // namespace Tessery
