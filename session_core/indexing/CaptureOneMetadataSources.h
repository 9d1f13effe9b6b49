#pragma once

#include "session_core/database/CaptureOneMetadata.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <optional>

namespace pugi {
class xml_document;
}

namespace Keelstone {

class MetadataFileError;

// The readers of a RAW file's metadata sources: the XMP sidecar beside it, the EIP
// package it is, or Capture One's settings file. Each changes the value in place,
// runs synchronously and touches no database. Errors are MetadataFileError (files,
// archives, markup) and CaptureOneError.

// Remembers, for the files of one pass, which settings folder each "CaptureOne"
// folder holds, so that a folder of a thousand RAW files is listed once, not a
// thousand times. A folder that cannot be listed is not remembered.
class SettingsFolderCache {
public:
    // The last "Settings…" folder of `captureOneFolder`, or nullopt when it has none.
    std::optional<QString> lastSettingsFolder(const QString& captureOneFolder);

private:
    QHash<QString, std::optional<QString>> m_folders;
};

// The XMP sidecar, then the EIP package (extension "eip" in any case) or the settings
// file. A field a later source holds replaces what an earlier one gave; `source`
// names the last source read, and stays absent when there was none. A missing
// "CaptureOne" folder, settings folder or settings file is no error: the sidecar's
// values stand. Throws the first error of a source that is there but cannot be read;
// changes made before it stay.
void readSidecars(CaptureOneMetadata& metadata, SettingsFolderCache* cache = nullptr);

// Reads the rating and colour tag of the XMP sidecar (the RAW path with its last
// extension replaced by "xmp"); returns whether there is one. Throws when it does not
// parse.
bool readXMPSidecar(CaptureOneMetadata& metadata);

// Reads the settings entry that the package's manifest names.
void readEIPPackage(CaptureOneMetadata& metadata);

// Reads the settings file in the last "Settings…" folder of the "CaptureOne" folder
// beside the RAW file.
void readSettingsFile(CaptureOneMetadata& metadata, SettingsFolderCache* cache = nullptr);

// Where the settings file of the RAW file is (whether it exists is not tested):
// <folder>/CaptureOne/<last Settings* folder in the file browser's order>/<name>.cos.
// Throws the file system's error when "CaptureOne" cannot be listed and
// CaptureOneError::invalidSidecar when it holds no settings folder. With a cache, a
// folder already listed in this pass is not listed again.
QUrl settingsFileURL(const CaptureOneMetadata& metadata, SettingsFolderCache* cache = nullptr);

// The path of settingsFileURL, from the RAW file's path; throws as it does.
QString settingsFilePath(const QString& raw, SettingsFolderCache* cache = nullptr);

// The XMP sidecar of the RAW file at `raw` (whether it exists is not tested): its last
// extension replaced by "xmp".
QString xmpSidecarPath(const QString& raw);

// Whether the error says that the file or folder is not there, rather than unreadable.
bool isMissingFile(const MetadataFileError& error);

// The SettingsPath an EIP manifest gives. Throws when the manifest is not XML and
// CaptureOneError::invalidEIPManifest when it names no settings file.
QString settingsPath(const QByteArray& manifest);

// Takes rating, colour tag and exposure values from a settings document. A query
// without a result leaves its field alone; an evaluation failure is logged and ends
// the reading. Never throws.
void readSettings(CaptureOneMetadata& metadata, const pugi::xml_document& document);

} // namespace Keelstone
