#pragma once

#include "app/data/queries/Presence.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "session_core/database/OutputFile.h"

#include <QHash>
#include <QSet>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Tessery {

// The output files of some capture files, by capture file and pattern: what a file
// table's output cells need of the rows they show.
class CaptureFileOutputs {
public:
    CaptureFileOutputs() = default;
    // `captureFiles` are the files asked about; `outputs` the output rows found of them.
    CaptureFileOutputs(const std::vector<std::int64_t>& captureFiles,
                       const std::vector<Keelstone::OutputFile>& outputs);

    // Whether the capture file was asked about.
    bool covers(std::int64_t captureFileID) const { return m_captureFiles.contains(captureFileID); }
    // The output of the file and pattern: existing when its row was found, missing when
    // the file was asked about and has none; nullopt for a file not asked about.
    std::optional<Presence<Keelstone::OutputFile>> presence(std::int64_t captureFileID,
                                                            std::optional<std::int64_t> patternID) const;

    friend bool operator==(const CaptureFileOutputs&, const CaptureFileOutputs&) = default;

private:
    QSet<std::int64_t> m_captureFiles;
    QHash<std::pair<std::int64_t, std::int64_t>, Keelstone::OutputFile> m_outputs;
};

// The output files of the given capture files (a file table's rows in view).
struct CaptureFileOutputsQuery {
    using Value = CaptureFileOutputs;
    static constexpr const char* queryName = "CaptureFileOutputsQuery";

    std::vector<std::int64_t> captureFileIDs;

    static Value defaultValue() { return {}; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    friend bool operator==(const CaptureFileOutputsQuery&, const CaptureFileOutputsQuery&) = default;
};

} // namespace Tessery
