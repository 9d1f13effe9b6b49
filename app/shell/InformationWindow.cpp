#include "app/shell/InformationWindow.h"

#include "app/shell/ViewFactory.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace Tessery {

InformationWindow::InformationWindow(const ViewContext& ctx, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("information_window"));
    setWindowTitle(QStringLiteral("Shotlist Information"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeInformationWindowContent(ctx, this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The top trailing corner of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.right() - sizeHint().width() - 20, available.top() + 20);
    }
}

} // namespace Tessery
