#pragma once

#include "session_core/database/CaptureFile.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/OutputFile.h"
#include "session_core/database/Shot.h"
#include "tokens/token_naming/TokenManager.h"

#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>
#include <utility>
#include <vector>

namespace Platform::Sql {
class Database;
}

namespace Keelstone {

// The expected output files of a shot: one per capture file and output pattern, at
// the path the pattern renders in plain text for the file, relative to the output
// folder. An empty rendering means no output file under that pattern.

// The path an output pattern (decoded in `items`) gives a capture file of the shot.
QString expectedOutputPath(const Shot& shot, const CaptureFile& captureFile, const MatchingPattern& pattern,
                           const Quillmark::PatternItems& items, const Quillmark::TokenManager& tokenManager,
                           const std::optional<QString>& documentName);

// Whether anything, a folder too, is at the output path inside the folder. A path
// that would lead out of the folder, or anything unreadable, counts as missing.
bool outputFileExists(const QString& path, const QUrl& outputFolder);

// The processed files the last output index found on disk, by output pattern id and
// path: what a regenerated list keeps knowing, since the same path under the same
// pattern is the same file.
using FoundOutputs = QSet<std::pair<std::int64_t, QString>>;

// Every output file found so far. Throws the database's errors.
FoundOutputs foundOutputs(Platform::Sql::Database& db);

// Replaces the shot's output files by the expected ones, each not existing yet, for a
// caller that tests them against the output folder next. Throws the first database
// error.
void generateOutputFiles(Platform::Sql::Database& db, const Shot& shot,
                         const Quillmark::TokenManager& tokenManager,
                         const std::optional<QString>& documentName);

// An output pattern with its decoded items, for a run over many shots.
struct DecodedOutputPattern {
    MatchingPattern pattern;
    Quillmark::PatternItems items;
};

// The document's output patterns, decoded. Throws the database's errors.
std::vector<DecodedOutputPattern> decodedOutputPatterns(Platform::Sql::Database& db,
                                                        const Quillmark::TokenManager& tokenManager);

// generateOutputFiles with the output patterns read once for many shots; an expected
// file that is among `found` (gathered before the rows changed) exists.
void generateOutputFiles(Platform::Sql::Database& db, const Shot& shot,
                         const std::vector<DecodedOutputPattern>& patterns,
                         const Quillmark::TokenManager& tokenManager,
                         const std::optional<QString>& documentName, const FoundOutputs& found = {});

// Inserts the expected output file of one stored capture file under one pattern,
// tested against the output folder when there is one, and returns it with its id;
// nothing when the pattern renders empty. A row of the same path is replaced.
// Throws the database's error.
std::optional<OutputFile>
generateOutputFile(Platform::Sql::Database& db, const Shot& shot, const CaptureFile& captureFile,
                   const DecodedOutputPattern& pattern, const std::optional<QUrl>& outputFolder,
                   const Quillmark::TokenManager& tokenManager, const std::optional<QString>& documentName);

// Whether the shot's capture files times the output patterns differs from its
// number of output files. Throws the database's errors.
bool needsOutputList(Platform::Sql::Database& db, const Shot& shot);

// Tests every output file of the shot against the output folder and writes each
// row back. Throws the first database error.
void indexOutputFiles(Platform::Sql::Database& db, const Shot& shot, const QUrl& outputFolder);

} // namespace Keelstone
