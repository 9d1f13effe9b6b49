/*
 * Indexes the output rows of a set of capture files by file and pattern, so table cells can tell
 * an existing output from a missing one. The query reads only rows whose capture file is in the
 * list, ordered by id, and hands the list and those rows to the constructor.
 */
#include "app/data/queries/CaptureFileOutputs.h"

#include "app/data/queries/IDList.h"

namespace Tessery {

CaptureFileOutputs::CaptureFileOutputs(const std::vector<std::int64_t>& captureFiles,
                                       const std::vector<Keelstone::OutputFile>& outputs)
    : m_captureFiles(captureFiles.begin(), captureFiles.end()) {
    m_outputs.reserve(static_cast<qsizetype>(outputs.size()));
    for (const Keelstone::OutputFile& output : outputs) {
        // Rows lacking a capture file id or a pattern id cannot be looked up and are left out.
        if (output.captureFileID && output.matchingPatternID) {
            // Paths are unique, not the pair: the first row of a pair stands for it, as a
            // lookup of one file and pattern would find it.
            const std::pair key(*output.captureFileID, *output.matchingPatternID);
            // Because the fetch is ordered by id, the lowest-id row of each pair is the one kept.
            if (!m_outputs.contains(key)) {
                m_outputs.insert(key, output);
            }
        }
    }
}

std::optional<Presence<Keelstone::OutputFile>>
CaptureFileOutputs::presence(std::int64_t captureFileID, std::optional<std::int64_t> patternID) const {
    if (!covers(captureFileID)) {
        return std::nullopt;
    }
    // No pattern means no output, though the file still counts as asked about.
    if (!patternID) {
        return Presence<Keelstone::OutputFile>();
    }
    const auto found = m_outputs.constFind(std::pair(captureFileID, *patternID));
    if (found == m_outputs.constEnd()) {
        return Presence<Keelstone::OutputFile>();
    }
    return Presence<Keelstone::OutputFile>().updated(*found);
}

CaptureFileOutputs CaptureFileOutputsQuery::fetch(Platform::Sql::ReadOnlyDatabase db) const {
    // No files gives an empty result that covers nothing, without running a query.
    if (captureFileIDs.empty()) {
        return {};
    }
    Keelstone::OutputFileRequest request = Keelstone::OutputFile::all();
    request = request
                  .filter(idInList(request.qualified(Keelstone::OutputFile::Columns::captureFileID),
                                   captureFileIDs))
                  .order(request.qualified(QStringLiteral("id")));
    return CaptureFileOutputs(captureFileIDs, request.fetchAll(db));
}

} // namespace Tessery
