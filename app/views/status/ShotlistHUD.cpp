#include "app/views/status/ShotlistHUD.h"

#include "app/data/AppDefaults.h"
#include "app/document/MenubarProvider.h"
#include "app/views/status/ShotCountGauge.h"
#include "app/views/status/StatCountView.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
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
    for (auto* view : {m_count, m_unshot, m_totalShot})
        headline->addWidget(view, 1);

    m_divider = new QFrame(this);
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setForegroundRole(QPalette::Mid);
    m_detailRow = new QWidget(this);
    m_detailRow->setObjectName(QStringLiteral("hud_detail_row"));
    auto* details = new QHBoxLayout(m_detailRow);
    details->setContentsMargins(0, 0, 0, 0);
    m_shot = new StatCountView(QStringLiteral("Shot"), false, m_detailRow);
    m_inProgress = new StatCountView(QStringLiteral("In-Progress"), false, m_detailRow);
    m_completed = new StatCountView(QStringLiteral("Completed"), false, m_detailRow);
    for (auto* view : {m_shot, m_inProgress, m_completed})
        details->addWidget(view, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 4, 12, 12);
    layout->addLayout(headline);
    layout->addWidget(m_divider);
    layout->addWidget(m_detailRow);
    m_gauge = new ShotCountGauge(std::nullopt, this);
    layout->addWidget(m_gauge);

    connect(&MenubarProvider::shared(), &MenubarProvider::shotCountsChanged, this, &ShotlistHUD::update);
    m_defaults.observe(DefaultsKey::guidedImport, this, [this] {
        m_divider->setVisible(showDetails());
        m_detailRow->setVisible(showDetails());
    });
    m_divider->setVisible(showDetails());
    m_detailRow->setVisible(showDetails());
    update();
}

bool ShotlistHUD::showDetails() const {
    const QVariant value = m_defaults.value(DefaultsKey::guidedImport);
    return value.isValid() ? value.toBool() : true;
}

void ShotlistHUD::setShowDetails(bool show) {
    m_defaults.setValue(DefaultsKey::guidedImport, show);
}

QStringList ShotlistHUD::figures() const {
    QStringList texts;
    for (const auto* view : {m_count, m_unshot, m_totalShot, m_shot, m_inProgress, m_completed})
        texts << view->countText();
    return texts;
}

void ShotlistHUD::update() {
    std::optional<Keelstone::ShotlistCounts> counts;
    if (m_shotlistID)
        counts = MenubarProvider::shared().shotCounts(*m_shotlistID);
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
    connect(details, &QAction::toggled, this, &ShotlistHUD::setShowDetails);
    menu.exec(event->globalPos());
}

} // namespace Tessery
