/*
 * Lays out a badge, then an optional title label, vertically centred in a row, with trailing
 * stretch keeping both to the left.
 */
#include "app/views/cells/TitledBadge.h"

#include <QHBoxLayout>
#include <QLabel>

namespace Tessery {

TitledBadge::TitledBadge(QWidget* badge, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_badge(badge)
    , m_title(title.isEmpty() ? nullptr : new QLabel(title)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(badge, 0, Qt::AlignVCenter);
    if (m_title) {
        layout->addWidget(m_title, 0, Qt::AlignVCenter);
    }
    layout->addStretch(1);
}

} // namespace Tessery
