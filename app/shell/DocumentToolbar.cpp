/*
 * Builds the document window's toolbar: a fixed bar holding a flexible space with the inspector
 * action after it, into which addItems later inserts the items ahead of that space, and whose
 * background paintEvent draws itself.
 */
#include "app/shell/DocumentToolbar.h"

#include "app/shell/ViewFactory.h"
#include "ui_kit/ui_extensions/OpaqueFill.h"

#include <QAction>
#include <QPainter>
#include <QSizePolicy>

namespace Tessery {

DocumentToolbar::DocumentToolbar(const ViewContext& ctx, QAction* inspectorAction, QWidget* parent)
    : QToolBar(QStringLiteral("Toolbar"), parent)
    , m_ctx(ctx) {
    setObjectName(QStringLiteral("document_toolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(20, 20));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto* space = new QWidget(this);
    space->setObjectName(QStringLiteral("toolbar_flexible_space"));
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The space's action is the anchor that addItems inserts before, which keeps the items leading
    // and the inspector button trailing.
    m_space = addWidget(space);
    addAction(inspectorAction);
}

void DocumentToolbar::addItems() {
    // A second call would insert every item again.
    if (m_itemsAdded) {
        return;
    }
    m_itemsAdded = true;
    for (const QString& identifier : toolbarItemIdentifiers()) {
        // An identifier for which no widget is made is skipped.
        if (QWidget* item = makeToolbarItem(identifier, m_ctx, this)) {
            insertWidget(m_space, item)->setObjectName(identifier + QStringLiteral("_item"));
        }
    }
}

void DocumentToolbar::paintEvent(QPaintEvent*) {
    // What Fusion draws for a main window's top toolbar, without its faint gradient: the
    // window's colour, then a dark and a light line where the content begins.
    QPainter painter(this);
    const QRect area = rect();
    TessUI::fillOpaque(painter, area, palette().color(QPalette::Window));
    // The bar's last two pixel rows: the dark line first, then the light one at the very bottom.
    painter.fillRect(QRect(area.left(), area.bottom() - 1, area.width(), 1), QColor(0, 0, 0, 60));
    painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), QColor(255, 255, 255, 90));
}

} // namespace Tessery
