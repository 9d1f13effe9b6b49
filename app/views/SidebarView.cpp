/*
 * Stacks a bold "Shotlist" label in the placeholder text colour above the shot tree, which takes
 * all spare height, and the sidebar controls below it, edge to edge with no spacing; tree and
 * controls get the same context.
 */
#include "app/views/SidebarView.h"

#include "app/views/SidebarControls.h"
#include "app/views/SidebarShotTree.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Tessery {

SidebarView::SidebarView(const ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_tree(new SidebarShotTree(context, this))
    , m_controls(new SidebarControls(context, this)) {
    setObjectName(QStringLiteral("sidebarView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* header = new QLabel(tr("Shotlist"), this);
    header->setObjectName(QStringLiteral("sidebarSectionHeader"));
    QFont font = header->font();
    font.setBold(true);
    // For example a 13-point label font becomes 11.05 points.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    header->setFont(font);
    QPalette palette = header->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    header->setPalette(palette);
    header->setContentsMargins(10, 8, 8, 4);
    layout->addWidget(header);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_controls);
}

} // namespace Tessery
