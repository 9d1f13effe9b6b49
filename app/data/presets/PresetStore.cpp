#include "app/data/presets/PresetStore.h"

#include "app/data/presets/PresetStoreError.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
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
        throw PresetStoreError(folder, QString::fromStdString(error.message()));
    }
}

std::unique_ptr<PresetManager> openPresetStore() {
    preparePresetStoreFolder(presetStoreFolder());
    const QString path = presetStorePath();
    auto queue = std::make_unique<Platform::Sql::DatabaseQueue>(path, presetStoreConfiguration());
    checkIntegrity(*queue, path);
    return std::make_unique<PresetManager>(std::move(queue));
}

} // namespace Tessery
