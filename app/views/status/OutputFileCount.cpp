/*
 * A label showing a processed-output count, which it takes from a QueryObserver and compares with
 * a raw capture count it holds itself. A new value from the observer or a new raw count both go
 * through refresh(). refresh() rebuilds the text and the colour from the observer's current value.
 */
#include "app/views/status/OutputFileCount.h"

#include "app/data/formatting/NumberFormat.h"
#include "app/views/cells/MonospacedDigits.h"
#include "app/views/cells/SteadyText.h"

namespace Tessery {

QString OutputFileCount::countText(std::int64_t processed, std::int64_t rawCount, DisplayMode mode) {
    if (mode == DisplayMode::withCaptureCount) {
        // Gives, for example, "12/15", with each figure in the locale's format.
        return formatCount(processed) + QLatin1Char('/') + formatCount(rawCount);
    }
    return formatCount(processed);
}

LabelColor OutputFileCount::countColor(std::int64_t processed, std::int64_t rawCount, DisplayMode mode) {
    if (mode == DisplayMode::withCaptureCount) {
        // In this mode the colour does not depend on the figures.
        return LabelColor::inherited;
    }
    return processed == rawCount ? LabelColor::primary : LabelColor::red;
}

OutputFileCount::OutputFileCount(ObservedDocument document, const OutputFileFileCountQuery& query,
                                 std::int64_t rawCount, DisplayMode mode, QWidget* parent)
    : QLabel(parent)
    , m_rawCount(rawCount)
    , m_mode(mode)
    , m_observer(document) {
    setObjectName(QStringLiteral("outputFileCount"));
    useMonospacedDigits(this);
    // Each count the observer delivers redraws the label. refresh() reads the value back from the
    // observer, so the callback's argument goes unused.
    m_observer.onChange = [this](const std::int64_t&) { refresh(); };
    m_observer.setQuery(query);
    // Draws at once from whatever value the observer holds after the query is set.
    refresh();
}

void OutputFileCount::setRawCount(std::int64_t rawCount) {
    // An unchanged raw count skips the redraw.
    if (rawCount != m_rawCount) {
        m_rawCount = rawCount;
        refresh();
    }
}

void OutputFileCount::refresh() {
    const std::int64_t processed = m_observer.value();
    setSteadyText(*this, countText(processed, m_rawCount, m_mode));
    setLabelColor(this, countColor(processed, m_rawCount, m_mode));
}

} // namespace Tessery
