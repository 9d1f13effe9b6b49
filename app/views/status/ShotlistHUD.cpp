/*
 * Shows one shotlist's counts as six StatCountView figures and a ShotCountGauge, with the lower
 * three figures and a divider in a collapsible block. The constructor builds the layout,
 * subscribes to the shared MenubarProvider's count changes and to the user-defaults key
 * guidedImport, then fills the figures once. update() reads the counts for the shotlist id and
 * passes them to every figure and the gauge, then re-emits them. The block's visibility follows
 * the setting: the context menu only writes the setting, and the setting's observer calls
 * followShowDetails(), which animates the block's maximum height.
 */
#include "app/views/status/ShotlistHUD.h"

#include "app/data/AppDefaults.h"
#include "app/document/MenubarProvider.h"
#include "app/views/status/ShotCountGauge.h"
#include "app/views/status/SpringCurve.h"
#include "app/views/status/StatCountView.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace Tessery {

ShotlistHUD::ShotlistHUD(std::optional<QUuid> shotlistID, Platform::UserDefaults& defaults, QWidget* parent)
    : QWidget(parent)
    , m_shotlistID(std::move(shotlistID))
    , m_defaults(defaults) {
    setObjectName(QStringLiteral("shotlist_hud"));
    auto* headline = new QHBoxLayout;
    m_count = new StatCountView(QStringLiteral("Count"), true, this);
    m_unshot = new StatCountView(QStringLiteral("Unshot"), true, this);
    m_totalShot = new StatCountView(QStringLiteral("Total Shot"), true, this);
    for (auto* view : {m_count, m_unshot, m_totalShot}) {
        headline->addWidget(view, 1);
    }

    // The divider and the detail row share one container, so a single animated height opens and
    // closes both together.
    m_details = new QWidget(this);
    m_details->setObjectName(QStringLiteral("hud_details"));
    auto* detailsLayout = new QVBoxLayout(m_details);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    m_divider = new QFrame(m_details);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setForegroundRole(QPalette::Mid);
    m_detailRow = new QWidget(m_details);
    m_detailRow->setObjectName(QStringLiteral("hud_detail_row"));
    auto* details = new QHBoxLayout(m_detailRow);
    details->setContentsMargins(0, 0, 0, 0);
    m_shot = new StatCountView(QStringLiteral("Shot"), false, m_detailRow);
    m_inProgress = new StatCountView(QStringLiteral("In-Progress"), false, m_detailRow);
    m_completed = new StatCountView(QStringLiteral("Completed"), false, m_detailRow);
    for (auto* view : {m_shot, m_inProgress, m_completed}) {
        details->addWidget(view, 1);
    }
    detailsLayout->addWidget(m_divider);
    detailsLayout->addWidget(m_detailRow);

    // No margin at the top: the window's title bar is above the figures.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 0, 12, 12);
    layout->addLayout(headline);
    layout->addWidget(m_details);
    // The gauge starts without counts; the update() at the end of the constructor gives it the
    // first ones.
    m_gauge = new ShotCountGauge(std::nullopt, this);
    layout->addWidget(m_gauge);

    m_detailsAnimation = new QPropertyAnimation(m_details, "maximumHeight", this);
    m_detailsAnimation->setObjectName(QStringLiteral("hud_details_animation"));
    m_detailsAnimation->setDuration(springMilliseconds);
    m_detailsAnimation->setEasingCurve(springCurve());
    // Once the animation ends, a collapsed block is hidden and the height cap is lifted, so the
    // layout can size the block freely again.
    connect(m_detailsAnimation, &QAbstractAnimation::finished, this, [this] {
        m_details->setVisible(showDetails());
        m_details->setMaximumHeight(QWIDGETSIZE_MAX);
    });

    // The provider's signal carries no id, so every change re-reads the counts for this shotlist.
    connect(&MenubarProvider::shared(), &MenubarProvider::shotCountsChanged, this, &ShotlistHUD::update);
    m_defaults.observe(DefaultsKey::guidedImport, this, [this] { followShowDetails(); });
    // The first state is set directly, without an animation.
    m_details->setVisible(showDetails());
    update();
}

void ShotlistHUD::followShowDetails() {
    const bool show = showDetails();
    m_detailsAnimation->stop();
    // A HUD that is not on screen gains nothing from the animation, so it takes the end state at
    // once.
    if (!isVisible()) {
        m_details->setMaximumHeight(QWIDGETSIZE_MAX);
        m_details->setVisible(show);
        return;
    }
    // From the height shown now, so that a switch back midway turns round smoothly.
    const int from = m_details->isVisible() ? m_details->height() : 0;
    const int to = show ? m_details->sizeHint().height() : 0;
    // The cap is set before the block is made visible, so it does not appear at full height for a
    // frame before shrinking to `from`.
    m_details->setMaximumHeight(from);
    m_details->setVisible(true);
    m_detailsAnimation->setStartValue(from);
    m_detailsAnimation->setEndValue(to);
    m_detailsAnimation->start();
}

bool ShotlistHUD::showDetails() const {
    const QVariant value = m_defaults.value(DefaultsKey::guidedImport);
    // With no value stored under the key, the details show.
    return value.isValid() ? value.toBool() : true;
}

void ShotlistHUD::setShowDetails(bool show) {
    m_defaults.setValue(DefaultsKey::guidedImport, show);
}

QStringList ShotlistHUD::figures() const {
    QStringList texts;
    for (const auto* view : {m_count, m_unshot, m_totalShot, m_shot, m_inProgress, m_completed}) {
        texts << view->countText();
    }
    return texts;
}

// Without a shotlist id, counts stay empty: every figure shows "—" and the gauge and listeners get
// no counts.
void ShotlistHUD::update() {
    Platform::assertMainThread();
    std::optional<Keelstone::ShotlistCounts> counts;
    if (m_shotlistID) {
        counts = MenubarProvider::shared().shotCounts(*m_shotlistID);
    }
    // Turns a field reader into an optional figure, empty whenever counts are missing.
    const auto figure = [&](auto read) -> std::optional<long long> {
        return counts ? std::optional<long long>(read(*counts)) : std::nullopt;
    };
    m_count->setCount(figure([](const auto& c) { return c.shotTotal; }));
    m_unshot->setCount(figure([](const auto& c) { return c.notShotCount; }));
    m_totalShot->setCount(figure([](const auto& c) { return c.combinedShot(); }));
    m_shot->setCount(figure([](const auto& c) { return c.shotCount; }));
    m_inProgress->setCount(figure([](const auto& c) { return c.inProgressCount; }));
    m_completed->setCount(figure([](const auto& c) { return c.completedCount; }));
    m_gauge->setCounts(counts);
    emit countsChanged(counts);
}

void ShotlistHUD::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* details = menu.addAction(QStringLiteral("Show Details"));
    details->setObjectName(QStringLiteral("show_details"));
    details->setCheckable(true);
    details->setChecked(showDetails());
    // A toggle only stores the setting; the defaults observer then calls followShowDetails(), so
    // the menu and any other writer of the key take the same path.
    connect(details, &QAction::toggled, this, &ShotlistHUD::setShowDetails);
    menu.exec(event->globalPos());
}

} // namespace Tessery
