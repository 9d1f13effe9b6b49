#include "app/views/inspector/OutputPatternSection.h"

#include "app/views/status/OutputFileCount.h"

namespace Tessery {

OutputPatternSection::OutputPatternSection(ObservedDocument document, std::optional<std::int64_t> shotID,
                                           QWidget* parent)
    : DetailsSection(QStringLiteral("outputFilesSection"), tr("Output Files"), true, parent)
    , m_document(document)
    , m_shotID(shotID) {
    setVisible(false);
}

void OutputPatternSection::setValues(const std::vector<Keelstone::MatchingPattern>& outputPatterns,
                                     std::int64_t captureFileCount) {
    if (outputPatterns != m_patterns) {
        // Each row observes its own count, so rows are made again only when the
        // patterns change, not with every new file count.
        clearRows();
        m_counts.clear();
        m_patterns = outputPatterns;
        for (const Keelstone::MatchingPattern& pattern : m_patterns) {
            auto* count =
                new OutputFileCount(m_document, OutputFileFileCountQuery{m_shotID, pattern.id, true},
                                    captureFileCount, OutputFileCount::DisplayMode::outputOnly);
            // Shown as stored: a pattern's name is the user's own text.
            addRow(QString::number(pattern.id.value_or(0)), pattern.name, count);
            m_counts.push_back(count);
        }
    }
    for (OutputFileCount* count : m_counts) {
        count->setRawCount(captureFileCount);
    }
    setVisible(!m_patterns.empty());
}

} // namespace Tessery
