/*
 * Builds two ring charts side by side, one for colour-tag counts and one for star-rating counts,
 * and keeps them filled from a capture-file totals query. The constructor makes each chart through
 * ringChart, which hands back only the series the view keeps. On each delivery, showColorTags and
 * showRatings turn the query's chart data into (count, colour) points, and setSlices rebuilds the
 * slices from those points.
 */
#include "app/views/inspector/StatsView.h"

#include "app/data/formatting/ColorTagDisplay.h"
#include "app/document/SessionStatus.h"

#include <QChart>
#include <QChartView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPieSeries>
#include <QPieSlice>

namespace Tessery {
namespace {

// Colours for one to five stars: cool to warm, each readable behind white figures.
const QColor ratingColors[] = {QColor(0x3b, 0x6e, 0xc4), QColor(0x2f, 0x9a, 0xa0), QColor(0x4c, 0xa0, 0x4c),
                               QColor(0xd0, 0x8a, 0x22), QColor(0xc8, 0x4a, 0x3a)};

// Puts a new ring chart in a titled group box and adds the box to `row`. Only the series is
// returned: the box is parented to `parent`, the view to the box, the chart to the view and the
// series to the chart. A pie size of 0.92 leaves a thin margin around the ring inside the view's
// 220-pixel minimum.
QPieSeries* ringChart(const QString& title, const QString& objectName, QHBoxLayout* row, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(objectName);
    auto* series = new QPieSeries;
    series->setHoleSize(StatsView::holeSize);
    series->setPieSize(0.92);
    auto* chart = new QChart;
    chart->addSeries(series);
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 0, 0, 0));
    auto* view = new QChartView(chart, box);
    view->setRenderHint(QPainter::Antialiasing);
    view->setBackgroundBrush(Qt::NoBrush);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    view->setMinimumSize(220, 220);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(view);
    row->addWidget(box);
    return series;
}

// Replaces the slices: a few points, so no keyed update is worth it.
void setSlices(QPieSeries* series, const std::vector<std::pair<std::int64_t, QColor>>& points) {
    // Clearing first means each call shows exactly `points`, in their order. A point with a zero
    // count still adds a slice, but that slice has no angle.
    series->clear();
    const QLocale locale;
    for (const auto& [count, color] : points) {
        // The label is the count formatted by the default locale, so 1234 reads "1,234" in an
        // English locale.
        auto* slice =
            series->append(locale.toString(static_cast<qlonglong>(count)), static_cast<qreal>(count));
        slice->setColor(color);
        slice->setBorderColor(QColor(0, 0, 0, 0));
        slice->setBorderWidth(2);
        // Hidden for zero so that no "0" is drawn on an empty slice.
        slice->setLabelVisible(count > 0);
        slice->setLabelPosition(QPieSlice::LabelInsideHorizontal);
        slice->setLabelColor(Qt::white);
        QFont font = slice->labelFont();
        font.setBold(true);
        slice->setLabelFont(font);
    }
}

} // namespace

StatsView::StatsView(const ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_totals(context.queries()) {
    setObjectName(QStringLiteral("stats_view"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    m_colorSeries = ringChart(QStringLiteral("Color Tags"), QStringLiteral("color_tags_chart"), row, this);
    m_ratingSeries =
        ringChart(QStringLiteral("Star Ratings"), QStringLiteral("star_ratings_chart"), row, this);

    // The handler is set before setQuery, so whatever the query delivers is drawn.
    m_totals.onChange = [this](const CaptureFileFigures& figures) {
        showColorTags(figures.files.colorTags);
        showRatings(figures.files.starRatings);
    };
    // Draws the observer's current value at once, so both rings exist before any delivery.
    showColorTags(m_totals.value().files.colorTags);
    showRatings(m_totals.value().files.starRatings);
    m_totals.setQuery(CaptureFileTotalsQuery{});
}

StatsView::~StatsView() = default;

void StatsView::showColorTags(const ColorTagCounts& counts) {
    std::vector<std::pair<std::int64_t, QColor>> points;
    // Every colour-tag datum is charted as given, in the order chartData yields it. Its key picks
    // the colour through color().
    for (const auto& datum : counts.chartData()) {
        points.emplace_back(datum.value, color(datum.key));
    }
    setSlices(m_colorSeries, points);
}

void StatsView::showRatings(const StarRatingCounts& counts) {
    std::vector<std::pair<std::int64_t, QColor>> points;
    for (const auto& datum : counts.chartData()) {
        const auto stars = static_cast<std::int64_t>(datum.key);
        // Keys outside 1 to 5 are skipped so the index into ratingColors stays in range. For
        // example, key 3 uses ratingColors[2], and key 0 is dropped.
        if (stars < 1 || stars > 5) {
            continue;
        }
        points.emplace_back(datum.value, ratingColors[stars - 1]);
    }
    setSlices(m_ratingSeries, points);
}

} // namespace Tessery
