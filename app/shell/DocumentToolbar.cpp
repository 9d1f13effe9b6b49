#include "app/shell/DocumentToolbar.h"

#include "app/shell/ViewFactory.h"

#include <QAction>
#include <QSizePolicy>

namespace Tessery {

DocumentToolbar::DocumentToolbar(const ViewContext& ctx, QAction* inspectorAction, QWidget* parent)
    : QToolBar(QStringLiteral("Toolbar"), parent) {
    setObjectName(QStringLiteral("document_toolbar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(20, 20));
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    for (const QString& identifier : toolbarItemIdentifiers()) {
        if (QWidget* item = makeToolbarItem(identifier, ctx, this)) {
            addWidget(item)->setObjectName(identifier + QStringLiteral("_item"));
        }
    }
    auto* space = new QWidget(this);
    space->setObjectName(QStringLiteral("toolbar_flexible_space"));
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    addWidget(space);
    addAction(inspectorAction);
}

} // namespace Tessery
