/*
 * Maps outputFile rows to OutputFile values and builds requests over them. A file's existence is
 * worked out when it is built: the folder-taking constructor joins the relative path onto the
 * output folder with locate, then checks the disk. captureFile and matchedPattern return requests
 * for the related rows by id. insert first looks up any row already holding the same path and logs
 * when it belonged to another capture file or pattern, then inserts.
 */
#include "session_core/database/OutputFile.h"

#include "platform/log/Logger.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/MatchingPattern.h"

#include <QDir>
#include <QFileInfo>

namespace Keelstone {

using namespace Platform::Sql;

namespace {

// Shared by every log call in this file.
const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Keelstone"), QStringLiteral("OutputFile"));
    return instance;
}

// Renders an id for the log: 12 gives "12", and an absent id gives "none".
QString idText(const std::optional<std::int64_t>& id) {
    return id ? QString::number(*id) : QStringLiteral("none");
}

} // namespace

OutputFileRequest::OutputFileRequest()
    : QueryRequest(OutputFile::databaseTableName) {}

OutputFileRequest OutputFileRequest::filterCaptureFile(std::optional<std::int64_t> captureFileID) const {
    const QString column = qualified(OutputFile::Columns::captureFileID);
    // An absent id becomes IS NULL because a comparison "= NULL" matches no row in SQL.
    return captureFileID ? filter(column + QStringLiteral(" = ?"), {*captureFileID})
                         : filter(column + QStringLiteral(" IS NULL"));
}

OutputFileRequest
OutputFileRequest::filterMatchingPattern(std::optional<std::int64_t> matchingPatternID) const {
    const QString column = qualified(OutputFile::Columns::matchingPatternID);
    return matchingPatternID ? filter(column + QStringLiteral(" = ?"), {*matchingPatternID})
                             : filter(column + QStringLiteral(" IS NULL"));
}

OutputFileRequest OutputFileRequest::filterFileExists(bool fileExists) const {
    // The flag is written in as the literal 1 or 0, as in the other boolean filters.
    return filter(
        QStringLiteral("%1 = %2").arg(qualified(OutputFile::Columns::fileExists)).arg(fileExists ? 1 : 0));
}

OutputFileRequest OutputFileRequest::orderByPath() const {
    return order(qualified(OutputFile::Columns::path));
}

OutputFile::OutputFile(std::optional<std::int64_t> id, QString path, bool fileExists,
                       std::optional<std::int64_t> captureFileID,
                       std::optional<std::int64_t> matchingPatternID)
    : id(id)
    , path(std::move(path))
    , fileExists(fileExists)
    , captureFileID(captureFileID)
    , matchingPatternID(matchingPatternID) {}

OutputFile::OutputFile(std::optional<std::int64_t> id, QString path,
                       std::optional<std::int64_t> captureFileID,
                       std::optional<std::int64_t> matchingPatternID, const std::optional<QUrl>& outputFolder)
    : OutputFile(id, std::move(path), false, captureFileID, matchingPatternID) {
    // Without a folder, fileExists keeps the false set by the delegated constructor.
    if (outputFolder) {
        // The parameter path shadows the member and was moved from in the delegation, so the
        // member must be named through this.
        const QString located = locate(this->path, *outputFolder);
        // An empty result marks a path with "..", which counts as missing without a disk check.
        fileExists = !located.isEmpty() && QFileInfo::exists(located);
    }
}

QString OutputFile::locate(const QString& path, const QUrl& folder) {
    // A file URL gives its local path; any other URL falls back to its path part.
    QString located = folder.isLocalFile() ? folder.toLocalFile() : folder.path();
    // Empty parts are skipped, so "/Shot//A.jpg" joins like "Shot/A.jpg": with folder /out both
    // give "/out/Shot/A.jpg". "." components are kept as they are.
    for (const QString& component : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String("..")) {
            return {};
        }
        // A slash is added only when the base lacks one, so the folder "/out/" gives "/out/Shot"
        // and not "/out//Shot".
        if (!located.endsWith(QLatin1Char('/'))) {
            located += QLatin1Char('/');
        }
        located += component;
    }
    return located;
}

QString OutputFile::description() const {
    return QStringLiteral("Output '%1' exists: %2")
        .arg(path, fileExists ? QStringLiteral("true") : QStringLiteral("false"));
}

CaptureFileRequest OutputFile::captureFile() const {
    // Compares the captureFile table's id column with this file's captureFileID, which is bound as
    // a value.
    return CaptureFile::all().filter(QStringLiteral("\"captureFile\".\"id\" = ?"),
                                     {DatabaseValue(captureFileID)});
}

MatchingPatternRequest OutputFile::matchedPattern() const {
    return MatchingPattern::all().filter(QStringLiteral("\"matchingPattern\".\"id\" = ?"),
                                         {DatabaseValue(matchingPatternID)});
}

void OutputFile::insert(Database& db) const {
    // Two capture files (or patterns) whose outputs render to one path leave one
    // row: the later replaces the earlier. Worth a line in the log, since the
    // earlier file then has no expected output of its own.
    const auto other = all().filter(QStringLiteral("\"outputFile\".\"path\" = ?"), {path}).fetchOne(db);
    // A row for the same capture file and pattern is rewritten silently; only a change of owner is
    // logged.
    if (other && (other->captureFileID != captureFileID || other->matchingPatternID != matchingPatternID)) {
        logger().notice(
            "Output '%s' of capture file %{public}s (pattern %{public}s) replaces the one of capture "
            "file %{public}s (pattern %{public}s)",
            path, idText(captureFileID), idText(matchingPatternID), idText(other->captureFileID),
            idText(other->matchingPatternID));
    }
    // The insert gets a copy, so this const object stays as it was, its id included.
    OutputFile copy = *this;
    Platform::Sql::insert(db, copy);
}

OutputFile OutputFile::fromRow(const Row& row) {
    OutputFile file;
    // Column names follow the table's spelling (captureFileId), not the members'.
    file.id = row.get<std::optional<std::int64_t>>(u"id");
    file.path = row.get<QString>(u"path");
    file.fileExists = row.get<bool>(u"fileExists");
    file.captureFileID = row.get<std::optional<std::int64_t>>(u"captureFileId");
    file.matchingPatternID = row.get<std::optional<std::int64_t>>(u"matchingPatternId");
    return file;
}

void OutputFile::encode(PersistenceContainer& container) const {
    container.set(QStringLiteral("id"), id);
    container.set(Columns::path, path);
    container.set(Columns::fileExists, fileExists);
    container.set(QStringLiteral("captureFileID"), captureFileID);
    container.set(QStringLiteral("matchingPatternID"), matchingPatternID);
}

size_t qHash(const OutputFile& file, size_t seed) {
    QtPrivate::QHashCombine combine;
    // Each optional hashes its presence flag, then its value or 0, so an absent id and an id of 0
    // differ.
    seed = combine(seed, file.id.has_value());
    seed = combine(seed, file.id.value_or(0));
    seed = combine(seed, file.path);
    seed = combine(seed, file.fileExists);
    seed = combine(seed, file.captureFileID.has_value());
    seed = combine(seed, file.captureFileID.value_or(0));
    seed = combine(seed, file.matchingPatternID.has_value());
    return combine(seed, file.matchingPatternID.value_or(0));
}

} // namespace Keelstone
