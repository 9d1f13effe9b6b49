#include "app/shell/DocumentToolbar.h"

#include "app/shell/ViewFactory.h"

#include <QAction>
#include <QPainter>
#include <QSizePolicy>
#include <algorithm>

namespace Tessery {

namespace {

// Qt's raster engine splits a fill of 96 rows or more over the application's global
// thread pool and waits for the pieces, which on a busy machine keeps a window's first
// paint waiting on threads it does not control. Solid bands of fewer device rows are
// filled on the painting thread alone.
constexpr qreal mostDeviceRows = 64;

void fillInBands(QPainter& painter, const QRect& rect, const QColor& color, qreal devicePixelRatio) {
    const int band = std::max(1, static_cast<int>(mostDeviceRows / std::max<qreal>(devicePixelRatio, 1)));
    for (int top = rect.top(); top <= rect.bottom(); top += band) {
        painter.fillRect(QRect(rect.left(), top, rect.width(), std::min(band, rect.bottom() - top + 1)),
                         color);
    }
}

} // namespace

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

void DocumentToolbar::paintEvent(QPaintEvent*) {
    // What Fusion draws for a main window's top toolbar, without its faint gradient: the
    // window's colour, then a dark and a light line where the content begins.
    QPainter painter(this);
    const QRect area = rect();
    fillInBands(painter, area, palette().color(QPalette::Window), devicePixelRatioF());
    painter.fillRect(QRect(area.left(), area.bottom() - 1, area.width(), 1), QColor(0, 0, 0, 60));
    painter.fillRect(QRect(area.left(), area.bottom(), area.width(), 1), QColor(255, 255, 255, 90));
}

} // namespace Tessery
