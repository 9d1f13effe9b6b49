#pragma once

#include <QString>

namespace Platform::Sql {
class DatabaseQueue;
}

namespace BenchSupport {

// Fills the document on `queue` as a tethered session leaves a shoot of `rawFiles`
// files in `folder` (made by generateCaptureFolder with `filesPerShot`): a shot for
// every folder, an output pattern, the files indexed and assigned with their metadata
// read, and the metadata read again at every index.
void fillIndexedShoot(Platform::Sql::DatabaseQueue& queue, const QString& folder, int rawFiles,
                      int filesPerShot);

} // namespace BenchSupport
