/*
 * Draws a shotlist's four status shares as adjacent bars, clipped to a rounded rectangle, and
 * animates from one set of shares to the next. setCounts records where the bars start (m_from) and
 * where they end (m_to), then runs a 0-to-1 animation. Each paint asks shownShares() for the blend
 * at the current progress. Tool tips hit-test the bars that bars() computes for the widget's width
 * from the target counts, not from the animated shares.
 */
#include "app/views/status/ShotCountGauge.h"

#include "app/data/formatting/NumberFormat.h"
#include "app/data/formatting/ShotStatusDisplay.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QVariantAnimation>

namespace Tessery {

namespace {

using Keelstone::ShotStatus;

constexpr double cornerRadius = 10;
// The platform's default animation: a short ease in and out.
constexpr int animationMilliseconds = 350;

// The order of this array is the order of the bars from left to right, and each status's index in
// Shares.
constexpr std::array<ShotStatus, 4> barStatuses{ShotStatus::notShot(), ShotStatus::shot(),
                                                ShotStatus::inProgress(), ShotStatus::completed()};

ShotCountGauge::Shares shares(const std::optional<Keelstone::ShotlistCounts>& counts) {
    // Value-initialised to zeros, so missing counts or a zero total give four empty shares.
    ShotCountGauge::Shares result{};
    if (!counts || counts->shotTotal <= 0) {
        return result;
    }
    for (std::size_t i = 0; i < barStatuses.size(); ++i) {
        result[i] = fraction(*counts, barStatuses[i]);
    }
    return result;
}

QString helpText(const Keelstone::ShotlistCounts& counts, ShotStatus status) {
    // The Completed figure uses combinedShot() rather than the count of that status alone.
    const std::int64_t figure =
        status == ShotStatus::completed() ? counts.combinedShot() : counts.count(status);
    return formatCount(figure) + QObject::tr(" of ") + formatCount(counts.shotTotal) + QLatin1Char(' ') +
           displayName(status);
}

} // namespace

std::vector<ShotCountGauge::Bar> ShotCountGauge::bars(const std::optional<Keelstone::ShotlistCounts>& counts,
                                                      double fullWidth) {
    std::vector<Bar> result;
    // No shots: every share would divide by zero, so the track stays empty.
    if (!counts || counts->shotTotal <= 0) {
        return result;
    }
    // Each bar starts where the one before it ends. Shares of 0.25, 0.5, 0 and 0.25 over 200 give
    // x values of 0, 50, 150 and 150, with widths of 50, 100, 0 and 50.
    double x = 0;
    for (const ShotStatus status : barStatuses) {
        const double width = fraction(*counts, status) * fullWidth;
        result.push_back({status, x, width, helpText(*counts, status)});
        x += width;
    }
    return result;
}

// m_to starts equal to m_from, so no animation runs at first and shownShares() returns the counts'
// own shares.
ShotCountGauge::ShotCountGauge(std::optional<Keelstone::ShotlistCounts> counts, QWidget* parent)
    : QWidget(parent)
    , m_counts(std::move(counts))
    , m_from(shares(m_counts))
    , m_to(m_from)
    , m_animation(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("shotCountGauge"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(gaugeHeight);
    m_animation->setObjectName(QStringLiteral("countsAnimation"));
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(animationMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    // Each animation step repaints, and paintEvent reads the progress through shownShares().
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

void ShotCountGauge::setCounts(std::optional<Keelstone::ShotlistCounts> counts) {
    // Equal counts change nothing, so a repeated delivery does not restart a running animation.
    if (counts == m_counts) {
        return;
    }
    m_counts = std::move(counts);
    // A change on screen moves the bars from where they are drawn now.
    m_from = isVisible() ? shownShares() : shares(m_counts);
    m_to = shares(m_counts);
    // The animation is stopped only after m_from has been read. shownShares() of a stopped
    // animation returns the old target, so stopping first would make the bars jump there before
    // they move.
    m_animation->stop();
    // Equal shares need no animation, but the widget still repaints.
    if (m_from != m_to) {
        m_animation->start();
    }
    update();
}

ShotCountGauge::Shares ShotCountGauge::shownShares() const {
    if (m_animation->state() != QAbstractAnimation::Running) {
        return m_to;
    }
    // For example, a share moving from 0.2 to 0.6 at progress 0.5 is drawn at 0.4.
    const double progress = m_animation->currentValue().toDouble();
    Shares shown{};
    for (std::size_t i = 0; i < shown.size(); ++i) {
        shown[i] = m_from[i] + (m_to[i] - m_from[i]) * progress;
    }
    return shown;
}

QSize ShotCountGauge::sizeHint() const {
    return {120, gaugeHeight};
}

QSize ShotCountGauge::minimumSizeHint() const {
    return {2 * gaugeHeight, gaugeHeight};
}

void ShotCountGauge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QPainterPath clip;
    // The radius is capped at half the height, so at 12 high it is 6 and the ends are semicircles.
    const double radius = std::min(cornerRadius, bounds.height() / 2);
    clip.addRoundedRect(bounds, radius, radius);
    painter.setClipPath(clip);
    const Shares shown = shownShares();
    double x = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const double width = shown[i] * bounds.width();
        const QColor base = color(barStatuses[i]);
        QLinearGradient gradient(0, 0, 0, bounds.height());
        // Each bar shades from 25% lighter at the top to 15% darker at the bottom.
        gradient.setColorAt(0, base.lighter(125));
        gradient.setColorAt(1, base.darker(115));
        painter.fillRect(QRectF(x, 0, width, bounds.height()), gradient);
        x += width;
    }
    // The faint track, drawn over the bars as well.
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.12f);
    painter.fillRect(bounds, track);
}

bool ShotCountGauge::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        for (const Bar& bar : bars(m_counts, width())) {
            // The test is half-open, so a boundary pixel belongs to the bar on its right, and a
            // zero-width bar never matches.
            if (help->pos().x() >= bar.x && help->pos().x() < bar.x + bar.width) {
                QToolTip::showText(help->globalPos(), bar.helpText, this);
                return true;
            }
        }
        // Outside every bar, or without counts, any shown tip is hidden; the event is marked
        // ignored but still reported as handled.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

} // namespace Tessery
