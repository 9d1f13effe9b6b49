#pragma once

#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/views/cells/LabelColor.h"

#include <QLabel>
#include <cstdint>

namespace Tessery {

// A number of processed output files, observed, compared with the number of capture
// files that should have them: alone, primary when equal and red otherwise
// (outputOnly), or as "processed/raw" in the inherited colour (withCaptureCount).
class OutputFileCount : public QLabel {
    Q_OBJECT

public:
    enum class DisplayMode {
        outputOnly,
        withCaptureCount,
    };

    static QString countText(std::int64_t processed, std::int64_t rawCount, DisplayMode mode);
    static LabelColor countColor(std::int64_t processed, std::int64_t rawCount, DisplayMode mode);

    OutputFileCount(ObservedDocument document, const OutputFileFileCountQuery& query, std::int64_t rawCount,
                    DisplayMode mode, QWidget* parent = nullptr);

    void setRawCount(std::int64_t rawCount);
    std::int64_t processedCount() const { return m_observer.value(); }

private:
    void refresh();

    std::int64_t m_rawCount;
    DisplayMode m_mode;
    QueryObserver<OutputFileFileCountQuery> m_observer;
};

} // namespace Tessery
