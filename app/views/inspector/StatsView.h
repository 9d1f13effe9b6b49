#pragma once

#include "app/data/queries/CaptureFileQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/views/ViewContext.h"

#include <QWidget>

class QGroupBox;
class QPieSeries;

namespace Tessery {

// Two ring charts over every capture file of the document: how many carry each colour
// tag, and how many each rating from one to five stars. Untagged and unrated files are
// not charted. Both follow every commit.
class StatsView : public QWidget {
    Q_OBJECT

public:
    explicit StatsView(const ViewContext& context, QWidget* parent = nullptr);
    ~StatsView() override;

    QPieSeries* colorSeries() const { return m_colorSeries; }
    QPieSeries* ratingSeries() const { return m_ratingSeries; }
    int deliveries() const { return m_totals.deliveries(); }

    // The ring's hole as a share of its radius.
    static constexpr double holeSize = 0.618;

private:
    void showColorTags(const ColorTagCounts& counts);
    void showRatings(const StarRatingCounts& counts);

    QueryObserver<CaptureFileTotalsQuery> m_totals;
    QPieSeries* m_colorSeries = nullptr;
    QPieSeries* m_ratingSeries = nullptr;
};

} // namespace Tessery
