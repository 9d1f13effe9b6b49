#pragma once

#include <QString>

namespace BenchSupport {

// Fills `root` with a capture folder as a tethered shoot leaves it: `rawFiles` RAW
// files in shot folders of `filesPerShot`, each with an XMP sidecar in exiftool's
// element form and a Capture One settings file in the shot's CaptureOne/Settings153
// folder (plus an older Settings17 folder), and one JPEG per shot. RAW files are
// named "Shot NNNNN/Shot NNNNN_NNNN.IIQ". Returns false when a file cannot be made.
bool generateCaptureFolder(const QString& root, int rawFiles, int filesPerShot = 50);

// The relative path of the RAW file with this index.
QString rawFilePath(int index, int filesPerShot = 50);

} // namespace BenchSupport
