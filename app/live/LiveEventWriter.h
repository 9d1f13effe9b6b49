#pragma once

#include "app/live/LiveBatch.h"
#include "app/live/LiveLoopRole.h"
#include "app/live/ResourceValues.h"

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

namespace Keelstone {
struct CaptureOneMetadata;
struct DecodedOutputPattern;
class ShotMatcherCache;
struct Shot;
} // namespace Keelstone

namespace Platform::Sql {
class DatabaseQueue;
}

namespace Tessery {

// What one live event writes to the document: a capture file added (matched to its
// shot, with its expected outputs), removed or renamed, its metadata read again, a shot
// folder's existence, and the status of the shots whose files changed. Each write is a
// savepoint of the batch it is handed (see LiveBatch), on the document's queue in
// the loop's role (liveLoop); every failure is logged, a failure of the disk is kept in
// the batch for its outcome by the savepoint it met (see LiveBatchWriter), and the next
// write goes on.
class LiveEventWriter {
public:
    // `captureFolderPath` ends with "/"; `testFolderName` names the folder the indexer
    // leaves out.
    LiveEventWriter(QString captureFolderPath, std::optional<QUrl> outputFolder,
                    std::optional<QString> documentName, std::optional<QString> testFolderName,
                    Platform::Sql::DatabaseQueue& dbQueue);
    ~LiveEventWriter();

    LiveEventWriter(const LiveEventWriter&) = delete;
    LiveEventWriter& operator=(const LiveEventWriter&) = delete;

    void updateShotFolder(LiveBatch& batch, const QUrl& url) REQUIRES(liveLoop);
    void updateMetadata(LiveBatch& batch, const QUrl& url) REQUIRES(liveLoop);
    void reconcileRenamedFile(LiveBatch& batch, const QUrl& url) REQUIRES(liveLoop);
    void removeFile(LiveBatch& batch, const QUrl& url) REQUIRES(liveLoop);
    void addFile(LiveBatch& batch, const QUrl& url) REQUIRES(liveLoop);
    // Counts the status of the batch's changed shots again, as it ends.
    void updateChangedShots(LiveBatch& batch) REQUIRES(liveLoop);

    QString relativePath(const QUrl& url) const;
    // Whether the indexer leaves the relative path out (see Keelstone::CaptureFolderFilter).
    bool isExcluded(const QString& relativePath) const;

private:
    using ValuesRead = LiveReadAhead::Values;
    using SidecarsRead = LiveReadAhead::Sidecars;

    // The output patterns, decoded: read once for a batch.
    static const std::vector<Keelstone::DecodedOutputPattern>& outputPatterns(LiveBatch& batch);
    // Counts the shot's status again once, as the batch ends.
    static void updateStatus(LiveBatch& batch, Keelstone::Shot& shot);
    // The item's values and the RAW file's sidecars (see Keelstone::readSidecars), as the
    // batch read them ahead, else read now. Each tells which read ahead it took (nullptr
    // for none): one read gives every event that takes it the same.
    static ResourceValues resourceValues(LiveBatch& batch, const QUrl& url,
                                         const ValuesRead** readAhead = nullptr);
    static const SidecarsRead* readSidecars(LiveBatch& batch, Keelstone::CaptureOneMetadata& metadata);
    // The shot whose capture expression matches the path, read from `db` now.
    std::optional<Keelstone::Shot> matchingShot(Platform::Sql::Database& db, const QString& path)
        REQUIRES(liveLoop);

    QString m_captureFolderPath;
    std::optional<QUrl> m_outputFolder;
    std::optional<QString> m_documentName;
    std::optional<QString> m_testFolderName;
    // The shots new files are matched against, kept across batches.
    std::unique_ptr<Keelstone::ShotMatcherCache> m_matchers PT_GUARDED_BY(liveLoop);
};

} // namespace Tessery
