#include "app/document/SessionWorker.h"
#include "platform/log/Logger.h"
#include "platform/sql/Record.h"
#include "session_core/database/OutputFile.h"

#include <QLocale>
#include <chrono>

namespace Tessery {

namespace {

using Platform::Sql::Database;

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("SessionWorker"));
    return instance;
}

// A duration as the platform formats it by default: "1.25 seconds", "3 minutes, 2 seconds".
QString formattedDuration(std::chrono::nanoseconds elapsed) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    if (seconds < 60) {
        return QStringLiteral("%1 seconds").arg(QLocale::c().toString(seconds, 'g', 3));
    }
    const auto total = static_cast<std::int64_t>(seconds);
    return QStringLiteral("%1 minutes, %2 seconds").arg(total / 60).arg(total % 60);
}

QString message(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& failure) {
        return Platform::describe(failure);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

void SessionWorker::scanMetadataTimed(const Keelstone::MetadataReader& reader) {
    const auto start = std::chrono::steady_clock::now();
    const std::vector<Keelstone::CaptureFile> files = withProgress(
        [&](std::shared_ptr<Keelstone::Progress>& progress) { return reader.readMetadata(progress); });
    m_dbQueue->write([&](Database& db) { Keelstone::MetadataReader::saveCaptureFiles(files, db); });
    // Set once the write has committed: a failed commit leaves the flag as it was.
    setMetadataScanned(true);
    logger().notice("Scanning metadata for completed in %s.",
                    formattedDuration(std::chrono::steady_clock::now() - start));
}

std::shared_future<void> SessionWorker::scanMetadata() {
    logger().notice("Scanning metadata for capture files.");
    const std::optional<QUrl> url = m_databaseURL;
    beginWorking();
    return startTask([this, url] {
        try {
            const Keelstone::MetadataReader reader =
                m_dbQueue->read([&](Database& db) { return Keelstone::MetadataReader(db, url); });
            scanMetadataTimed(reader);
        } catch (...) {
            logger().error("Error scanning metadata: %s", message(std::current_exception()));
        }
        onMain([](SessionWorker& worker) { worker.endWorking(); });
    });
}

std::shared_future<void> SessionWorker::deleteAllShots() {
    logger().error("Deleting all shots in the shotlist.");
    return startTask([this] {
        try {
            m_dbQueue->write([](Database& db) {
                Platform::Sql::deleteAll<Keelstone::Shot>(db);
                Platform::Sql::deleteAll<Keelstone::CaptureFile>(db);
                Platform::Sql::deleteAll<Keelstone::OutputFile>(db);
            });
        } catch (...) {
            logger().error("Error deleting output files: %s", message(std::current_exception()));
        }
    });
}

} // namespace Tessery
