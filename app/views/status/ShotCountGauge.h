#pragma once

#include "session_core/database/ShotStatus.h"
#include "session_core/database/ShotlistCounts.h"

#include <QWidget>
#include <array>
#include <optional>
#include <vector>

class QVariantAnimation;

namespace Tessery {

// The share of each shot status in a shotlist as one bar 12 high: red Not Shot, blue
// Shot, orange In-Progress and green Completed side by side, under a faint track.
// Dropped shots have no bar. Without counts, or with no shot that is not dropped, only
// the track shows. New counts on screen move the bars to their new widths.
class ShotCountGauge : public QWidget {
    Q_OBJECT

public:
    static constexpr int gaugeHeight = 12;

    struct Bar {
        Keelstone::ShotStatus status;
        double x = 0;
        double width = 0;
        // "3 of 12 Shot"; the Completed bar counts every shot with captures.
        QString helpText;
    };
    // The four bars over `fullWidth`, left to right; none without counts or shots.
    static std::vector<Bar> bars(const std::optional<Keelstone::ShotlistCounts>& counts, double fullWidth);

    explicit ShotCountGauge(std::optional<Keelstone::ShotlistCounts> counts = std::nullopt,
                            QWidget* parent = nullptr);

    const std::optional<Keelstone::ShotlistCounts>& counts() const { return m_counts; }
    void setCounts(std::optional<Keelstone::ShotlistCounts> counts);
    // Each status's share of the width as drawn now, Not Shot first: the counts' shares,
    // or, while the bars move, on their way there.
    using Shares = std::array<double, 4>;
    Shares shownShares() const;
    QVariantAnimation* countsAnimation() const { return m_animation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    std::optional<Keelstone::ShotlistCounts> m_counts;
    Shares m_from{};
    Shares m_to{};
    // From 0 (the shares before) to 1 (the counts' shares).
    QVariantAnimation* m_animation;
};

} // namespace Tessery
