/*
 * Counts the contents of a document database into one "Session" point and posts it to the metrics
 * server. logSession loads the settings and the token, builds the point through sessionPoint
 * inside a single read of the document's queue, and then writes it with an InfluxClient once that
 * read has returned. shared gives one process-wide instance over the standard defaults.
 */
#include "app/document/InfluxLogger.h"

#include "app/document/InfluxClient.h"
#include "app/document/ShotlistFile.h"
#include "platform/core/BundleInfo.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/Logger.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"

#include <map>

namespace Tessery {

namespace {

using Platform::Sql::Database;

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("InfluxLogger"));
    return instance;
}

// Counts capture files per value of `column`. NULL values are counted under 0 together with the
// rows that hold 0, so 3 NULL rows and 2 rows of 0 give {0: 5}. The column name is quoted as an
// identifier before it goes into the query text.
std::map<std::int64_t, std::int64_t> countsBy(Database& db, const QString& column) {
    std::map<std::int64_t, std::int64_t> counts;
    for (const auto& row : db.fetchAll(QStringLiteral("SELECT %1, count(*) FROM \"captureFile\" GROUP BY %1")
                                           .arg(Platform::Sql::quoteIdentifier(column)))) {
        counts[row.get<std::optional<std::int64_t>>(0).value_or(0)] += row.get<std::int64_t>(1);
    }
    return counts;
}

void addBundleTag(InfluxPoint& point, const QString& key, const char* value) {
    // A null or empty bundle string adds no tag.
    if (value != nullptr && *value != '\0') {
        point.addTag(key, QString::fromUtf8(value));
    }
}

} // namespace

InfluxLogger::InfluxLogger(const Platform::UserDefaults& defaults)
    : m_defaults(defaults) {}

InfluxLogger& InfluxLogger::shared() {
    // Built on the first call; later calls return the same instance.
    static InfluxLogger instance(Platform::UserDefaults::standard());
    return instance;
}

InfluxPoint InfluxLogger::sessionPoint(Database& db, bool metadataScanned) {
    InfluxPoint point(QStringLiteral("Session"));
    const Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::find(db, std::nullopt);
    const std::int64_t shots = Keelstone::Shot::all().fetchCount(db);
    const std::int64_t captureFiles = Keelstone::CaptureFile::all().fetchCount(db);
    const std::int64_t unassigned = Keelstone::CaptureFile::all().filterShotIsNull(true).fetchCount(db);
    point.addField(QStringLiteral("document_id"), ShotlistFile::canonicalText(settings.documentID))
        .addField(QStringLiteral("shot_count"), shots)
        .addField(QStringLiteral("capture_file_count"), captureFiles)
        .addField(QStringLiteral("capture_file_unassigned_count"), unassigned);
    const std::int64_t outputPatterns = Keelstone::MatchingPattern::filterIsOutput(true).fetchCount(db);
    point.addField(QStringLiteral("output_patterns"), outputPatterns);
    // output_file_count counts distinct capture files with at least one existing output file, and
    // is left out of the point while the document has no output pattern.
    if (outputPatterns > 0) {
        const std::int64_t processed =
            db.fetchValue<std::int64_t>(
                  QStringLiteral("SELECT count(*) FROM (SELECT \"captureFileId\" FROM \"outputFile\" "
                                 "WHERE \"fileExists\" = 1 GROUP BY \"captureFileId\")"))
                .value_or(0);
        point.addField(QStringLiteral("output_file_count"), processed);
    }
    if (metadataScanned) {
        logger().debug("Including capture file metadata counts in log.");
        const auto colorTags = countsBy(db, QStringLiteral("colorTag"));
        const auto ratings = countsBy(db, QStringLiteral("starRating"));
        // Every colour tag gets a field, 0 when no file holds it, so the colour fields are the
        // same in every point. Ratings 0 through 5 likewise always give six fields, and ratings
        // outside that range are not reported.
        for (const Keelstone::ColorTag tag : Keelstone::allColorTags) {
            const auto found = colorTags.find(Keelstone::rawValue(tag));
            point.addField(QStringLiteral("color_tag_") + Keelstone::description(tag),
                           found == colorTags.end() ? 0 : found->second);
        }
        for (std::int64_t rating = 0; rating <= 5; ++rating) {
            const auto found = ratings.find(rating);
            point.addField(QStringLiteral("rating_%1").arg(rating),
                           found == ratings.end() ? 0 : found->second);
        }
    }
    addBundleTag(point, QStringLiteral("bundle_id"), Platform::BundleInfo::identifier);
    addBundleTag(point, QStringLiteral("bundle_version"), Platform::BundleInfo::version);
    addBundleTag(point, QStringLiteral("bundle_short_version"), Platform::BundleInfo::shortVersion);
    return point;
}

void InfluxLogger::logSession(Platform::Sql::DatabaseQueue& queue, bool metadataScanned) const {
    logger().info("Logging session");
    const MetricsSettings settings = MetricsSettings::load(m_defaults);
    if (!settings.server) {
        logger().info("Metrics are off: no metrics server is set.");
        return;
    }
    // The token file is read only once a server is set, so without one no token file is needed; a
    // bad token file throws before the database is read.
    const QByteArray token = MetricsSettings::readToken();
    // read returns the lambda's point, so the network write below runs after the database access
    // has ended.
    const InfluxPoint point = queue.read([&](Database& db) { return sessionPoint(db, metadataScanned); });
    InfluxClient(*settings.server, token, settings.organization, settings.bucket).write(point);
    logger().info("Successfully logged metrics.");
}

} // namespace Tessery
