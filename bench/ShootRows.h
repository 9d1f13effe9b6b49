#pragma once

#include "platform/sql/Database.h"
#include "session_core/database/MatchingPattern.h"

#include <QString>
#include <vector>

namespace BenchSupport {

// Inserts `shotCount` shots "Look N" with `filesPerShot` capture files each
// ("Look N/Look N_NNNN.IIQ", varied ratings and colour tags) and, for every file and
// output pattern, an expected output of which about two thirds are present.
void insertShootRows(Platform::Sql::Database& db,
                     const std::vector<Keelstone::MatchingPattern>& outputPatterns, int shotCount,
                     int filesPerShot);

// Makes in `captureFolder` the capture files insertShootRows stores, each of the size its
// row says (without data: the file holds a hole), so that a comparison of the folder with
// the document finds nothing changed. False when a file cannot be made.
bool writeShootFiles(const QString& captureFolder, int shotCount, int filesPerShot);

} // namespace BenchSupport
