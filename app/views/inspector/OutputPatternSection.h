#pragma once

#include "app/data/queries/ObservedDocument.h"
#include "app/views/inspector/DetailsSection.h"
#include "session_core/database/MatchingPattern.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Tessery {

class OutputFileCount;

// "Output Files": per output pattern, by name as delivered, its existing output files
// of the shot (of the whole document without a shot), red while they are fewer than
// the capture files. Hidden while there is no output pattern.
class OutputPatternSection : public DetailsSection {
    Q_OBJECT

public:
    OutputPatternSection(ObservedDocument document, std::optional<std::int64_t> shotID,
                         QWidget* parent = nullptr);

    void setValues(const std::vector<Keelstone::MatchingPattern>& outputPatterns,
                   std::int64_t captureFileCount);

private:
    ObservedDocument m_document;
    std::optional<std::int64_t> m_shotID;
    std::vector<Keelstone::MatchingPattern> m_patterns;
    std::vector<OutputFileCount*> m_counts;
};

} // namespace Tessery
