/*
 * Follows the window's navigation and keeps one ShotDetailsView, replacing it only when the
 * selected shot id changes. Any non-shot selection maps to no id, so all of them share one summary
 * view.
 */
#include "app/views/inspector/ShotInspector.h"

#include "app/document/SessionStatus.h"
#include "app/views/inspector/ShotDetailsView.h"

#include <QVBoxLayout>

namespace Tessery {

namespace {

std::optional<std::int64_t> selectedShot(const SessionStatus& document) {
    const ContentViewSelection selection = document.navigation();
    if (selection.kind == ContentViewSelection::Kind::shot) {
        return selection.shotID;
    }
    return std::nullopt;
}

} // namespace

ShotInspector::ShotInspector(const ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(QStringLiteral("shotInspector"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(m_context.edits().status(), &SessionStatus::navigationChanged, this, &ShotInspector::follow);
    follow();
}

void ShotInspector::follow() {
    const std::optional<std::int64_t> shotID = selectedShot(*m_context.edits().status());
    // Equal ids, including two nullopts, keep the current view and its observers.
    if (m_details && m_details->shotID() == shotID) {
        return;
    }
    // The old view is deleted before the new one is added, so the layout holds only one at a time.
    delete m_details;
    m_details = new ShotDetailsView(shotID, m_context, this);
    layout()->addWidget(m_details);
}

QSize ShotInspector::sizeHint() const {
    // Preferred width 250 and minimum 200; heights come from the layout.
    return {250, QWidget::sizeHint().height()};
}

QSize ShotInspector::minimumSizeHint() const {
    return {200, QWidget::minimumSizeHint().height()};
}

} // namespace Tessery
