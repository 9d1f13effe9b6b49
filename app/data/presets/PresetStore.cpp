#include "app/data/presets/PresetStore.h"

#include "app/data/presets/PresetStoreError.h"
#include "platform/core/SystemErrorWords.h"
#include "platform/sql/DatabaseMigrator.h"
#include "platform/sql/DatabaseQueue.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace Tessery {

namespace {

// Whether a file can be made in `folder`: a read-only folder (or file system) lets
// the store open and fails only at the first change, long after start-up.
int folderWriteError(const QString& folder) {
    QByteArray pattern = QFile::encodeName(QDir(folder).filePath(QStringLiteral(".Presets.db.probe-XXXXXX")));
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return errno;
    }
    ::close(fd);
    ::unlink(pattern.constData());
    return 0;
}

// PRAGMA quick_check reads every page: a truncated or overwritten store is found at
// start-up rather than by the first read of the list. The store is small.
void checkIntegrity(Platform::Sql::DatabaseQueue& queue, const QString& path) {
    const auto problems = queue.read([](Platform::Sql::Database& db) {
        return db.fetchValues<QString>(QStringLiteral("PRAGMA quick_check"));
    });
    if (problems != std::vector<QString>{QStringLiteral("ok")}) {
        QStringList lines;
        for (const QString& problem : problems) {
            lines << problem;
        }
        throw PresetStoreError(PresetStoreError::Kind::damaged, path, lines.join(QLatin1Char('\n')));
    }
}

// What keeps the file from being used as the store, in plain words; empty when it is
// one (or a new, empty database). Checked before the migrations run, which would
// otherwise add a table to another program's database or fail on a table they did
// not make with an error that says nothing about the store.
QString schemaProblem(Platform::Sql::Database& db) {
    const QString presets = QStringLiteral("tokenPreset");
    const auto tables = db.fetchValues<QString>(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"));
    const bool hasPresets = std::find(tables.begin(), tables.end(), presets) != tables.end();
    // The migrations' own bookkeeping table alone is what an interrupted first start leaves.
    const bool empty = std::all_of(tables.begin(), tables.end(), [](const QString& table) {
        return table == Platform::Sql::DatabaseMigrator::tableName;
    });
    if (!hasPresets) {
        return empty ? QString()
                     : QStringLiteral("It is a database of another kind: it has no table of presets.");
    }
    const bool recorded =
        db.tableExists(Platform::Sql::DatabaseMigrator::tableName) &&
        Platform::Sql::DatabaseMigrator::appliedIdentifiers(db).contains(QStringLiteral("v1"));
    if (!recorded) {
        return QStringLiteral("Its table of presets was not made by Tessery.");
    }
    const auto columns =
        db.fetchValues<QString>(QStringLiteral("SELECT name FROM pragma_table_info('tokenPreset')"));
    QStringList missing;
    for (const char* column : {"id", "name", "kind", "pattern"}) {
        if (std::find(columns.begin(), columns.end(), QLatin1String(column)) == columns.end()) {
            missing << QStringLiteral("\u201c%1\u201d").arg(QLatin1String(column));
        }
    }
    if (missing.isEmpty()) {
        return {};
    }
    return missing.size() == 1
               ? QStringLiteral("Its table of presets lacks the column %1.").arg(missing.front())
               : QStringLiteral("Its table of presets lacks the columns %1.")
                     .arg(missing.join(QStringLiteral(", ")));
}

void checkSchema(Platform::Sql::DatabaseQueue& queue, const QString& path) {
    const QString problem = queue.read(&schemaProblem);
    if (!problem.isEmpty()) {
        throw PresetStoreError(PresetStoreError::Kind::wrongSchema, path, problem);
    }
}

} // namespace

QString presetStoreFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Tessery"));
}

QString presetStorePath() {
    return QDir(presetStoreFolder()).filePath(QStringLiteral("Presets.db"));
}

Platform::Sql::Configuration presetStoreConfiguration() {
    Platform::Sql::Configuration configuration;
    configuration.label = QStringLiteral("Presets");
    return configuration;
}

void preparePresetStoreFolder(const QString& folder) {
    std::error_code error;
    const std::filesystem::path folderPath(QFile::encodeName(folder).toStdString());
    std::filesystem::create_directories(folderPath, error);
    if (!error && !std::filesystem::is_directory(folderPath, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (!error) {
        if (const int code = folderWriteError(folder)) {
            error = std::error_code(code, std::generic_category());
        }
    }
    if (error) {
        // In plain words: the system's ("Read-only file system") are the log's.
        throw PresetStoreError(folder, Platform::systemReason(error.value(), Platform::SystemAccess::write));
    }
}

std::unique_ptr<PresetManager> openPresetStore() {
    preparePresetStoreFolder(presetStoreFolder());
    const QString path = presetStorePath();
    auto queue = std::make_unique<Platform::Sql::DatabaseQueue>(path, presetStoreConfiguration());
    checkIntegrity(*queue, path);
    checkSchema(*queue, path);
    return std::make_unique<PresetManager>(std::move(queue));
}

} // namespace Tessery
