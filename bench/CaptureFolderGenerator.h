#pragma once

#include <QString>

namespace BenchSupport {

// Fills `root` with a capture folder as a tethered shoot leaves it: `rawFiles` RAW
// files in shot folders of `filesPerShot`, each with an XMP sidecar in exiftool's
// element form and a Capture One settings file in the shot's CaptureOne/Settings153
// folder (plus an older Settings17 folder), and one JPEG per shot. RAW files are
// named "Shot NNNNN/Shot NNNNN_NNNN.IIQ". Returns false when a file cannot be made.
bool generateCaptureFolder(const QString& root, int rawFiles, int filesPerShot = 50);

// Makes a shot folder as generateCaptureFolder() does (with its CaptureOne folders).
bool makeShotFolder(const QString& shotFolder);

// Writes one RAW file `rawName` into the shot folder, then its XMP sidecar and its
// settings file, as a tethered capture leaves them; `index` varies their metadata.
bool writeRawWithSidecars(const QString& shotFolder, const QString& rawName, int index);

// The relative path of the RAW file with this index.
QString rawFilePath(int index, int filesPerShot = 50);

} // namespace BenchSupport
