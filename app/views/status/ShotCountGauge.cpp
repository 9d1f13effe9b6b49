#include "app/views/status/ShotCountGauge.h"

#include "app/data/formatting/NumberFormat.h"
#include "app/data/formatting/ShotStatusDisplay.h"

#include <QHelpEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace Tessery {

namespace {

using Keelstone::ShotStatus;

constexpr double cornerRadius = 10;

QString helpText(const Keelstone::ShotlistCounts& counts, ShotStatus status) {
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
    double x = 0;
    for (const ShotStatus status :
         {ShotStatus::notShot(), ShotStatus::shot(), ShotStatus::inProgress(), ShotStatus::completed()}) {
        const double width = fraction(*counts, status) * fullWidth;
        result.push_back({status, x, width, helpText(*counts, status)});
        x += width;
    }
    return result;
}

ShotCountGauge::ShotCountGauge(std::optional<Keelstone::ShotlistCounts> counts, QWidget* parent)
    : QWidget(parent)
    , m_counts(std::move(counts)) {
    setObjectName(QStringLiteral("shotCountGauge"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(gaugeHeight);
}

void ShotCountGauge::setCounts(std::optional<Keelstone::ShotlistCounts> counts) {
    if (counts == m_counts) {
        return;
    }
    m_counts = std::move(counts);
    update();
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
    const double radius = std::min(cornerRadius, bounds.height() / 2);
    clip.addRoundedRect(bounds, radius, radius);
    painter.setClipPath(clip);
    for (const Bar& bar : bars(m_counts, bounds.width())) {
        const QColor base = color(bar.status);
        QLinearGradient gradient(0, 0, 0, bounds.height());
        gradient.setColorAt(0, base.lighter(125));
        gradient.setColorAt(1, base.darker(115));
        painter.fillRect(QRectF(bar.x, 0, bar.width, bounds.height()), gradient);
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
            if (help->pos().x() >= bar.x && help->pos().x() < bar.x + bar.width) {
                QToolTip::showText(help->globalPos(), bar.helpText, this);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

} // namespace Tessery
