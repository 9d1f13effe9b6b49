#pragma once

#include "app/live/LiveTransaction.h"
#include "app/live/ResourceValues.h"

#include <QString>
#include <QUrl>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Keelstone {
struct CaptureOneMetadata;
struct DecodedOutputPattern;
class ShotMatcherCache;
struct Shot;
} // namespace Keelstone

namespace Tessery {

// What one live event writes to the document: a capture file added (matched to its
// shot, with its expected outputs), removed or renamed, its metadata read again, a shot
// folder's existence, and the status of the shots whose files changed. Each write is a
// savepoint of the batch being written (see LiveTransaction), or a transaction of its
// own; every failure is logged and handed to the failure handler, and the next write goes on.
class LiveEventWriter {
public:
    using FailureHandler = std::function<void(const std::exception& error)>;

    // `captureFolderPath` ends with "/"; `testFolderName` names the folder the indexer
    // leaves out.
    LiveEventWriter(QString captureFolderPath, std::optional<QUrl> outputFolder,
                    std::optional<QString> documentName, std::optional<QString> testFolderName,
                    LiveTransaction& transaction, FailureHandler onFailure);
    ~LiveEventWriter();

    LiveEventWriter(const LiveEventWriter&) = delete;
    LiveEventWriter& operator=(const LiveEventWriter&) = delete;

    void updateShotFolder(const QUrl& url);
    void updateMetadata(const QUrl& url);
    void reconcileRenamedFile(const QUrl& url);
    void removeFile(const QUrl& url);
    void addFile(const QUrl& url);
    // Counts the status of the batch's changed shots again, as it ends.
    void updateChangedShots(LiveTransaction::Batch& batch);

    QString relativePath(const QUrl& url) const;
    // Whether the indexer leaves the relative path out (see Keelstone::CaptureFolderFilter).
    bool isExcluded(const QString& relativePath) const;

private:
    using ValuesRead = LiveReadAhead::Values;
    using SidecarsRead = LiveReadAhead::Sidecars;

    // The output patterns, decoded: read once for a batch, or into `unbatched`.
    const std::vector<Keelstone::DecodedOutputPattern>&
    outputPatterns(Platform::Sql::Database& db, std::vector<Keelstone::DecodedOutputPattern>& unbatched);
    // Counts the shot's status again now, or in a batch once as it ends.
    void updateStatus(Platform::Sql::Database& db, Keelstone::Shot& shot);
    // The item's values and the RAW file's sidecars (see Keelstone::readSidecars), as the
    // batch being written read them ahead, else read now. Each tells which read ahead it
    // took (nullptr for none): one read gives every event that takes it the same.
    ResourceValues resourceValues(const QUrl& url, const ValuesRead** readAhead = nullptr);
    const SidecarsRead* readSidecars(Keelstone::CaptureOneMetadata& metadata);
    // The shot whose capture expression matches the path, read from `db` now.
    std::optional<Keelstone::Shot> matchingShot(Platform::Sql::Database& db, const QString& path);

    QString m_captureFolderPath;
    std::optional<QUrl> m_outputFolder;
    std::optional<QString> m_documentName;
    std::optional<QString> m_testFolderName;
    LiveTransaction& m_transaction;
    FailureHandler m_onFailure;
    // The shots new files are matched against, kept across batches; on the queue's thread.
    std::unique_ptr<Keelstone::ShotMatcherCache> m_matchers;
};

} // namespace Tessery
