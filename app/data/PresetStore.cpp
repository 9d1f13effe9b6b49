/*
 * Opens the preset database. It makes the "Tessery" folder under the platform's writable generic
 * data location, and throws PresetStoreError if the folder cannot be made or is not a directory.
 * It then opens "Presets.db" there on a queue labelled "Presets" and hands that queue to a new
 * PresetManager.
 */
#include "app/data/PresetStore.h"

#include "app/data/PresetStoreError.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <filesystem>
#include <system_error>

namespace Tessery {

QString presetStoreFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Tessery"));
}

std::unique_ptr<PresetManager> openPresetStore() {
    const QString folder = presetStoreFolder();
    std::error_code error;
    // QFile::encodeName gives the path in the file system's local 8-bit encoding, as
    // std::filesystem expects.
    const std::filesystem::path folderPath(QFile::encodeName(folder).toStdString());
    std::filesystem::create_directories(folderPath, error);
    // Catches a path that already exists but is not a folder, which create_directories need not
    // report as an error.
    if (!error && !std::filesystem::is_directory(folderPath, error)) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) {
        throw PresetStoreError(folder, QString::fromStdString(error.message()));
    }
    Platform::Sql::Configuration configuration;
    configuration.label = QStringLiteral("Presets");
    auto queue = std::make_unique<Platform::Sql::DatabaseQueue>(
        QDir(folder).filePath(QStringLiteral("Presets.db")), std::move(configuration));
    return std::make_unique<PresetManager>(std::move(queue));
}

} // namespace Tessery
