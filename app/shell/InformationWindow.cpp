#include "app/shell/InformationWindow.h"

#include "app/shell/ViewFactory.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace Tessery {

InformationWindow::InformationWindow(std::optional<QUuid> shotlistID, Platform::UserDefaults& defaults,
                                     QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_shotlistID(std::move(shotlistID)) {
    setObjectName(QStringLiteral("information_window"));
    setWindowTitle(QStringLiteral("Shotlist Information"));
    setAttribute(Qt::WA_DeleteOnClose);
    // A floating panel: it keeps no application running once the documents are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeInformationWindowContent(m_shotlistID, defaults, this));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The top trailing corner of the screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        move(available.right() - sizeHint().width() - 20, available.top() + 20);
    }
}

} // namespace Tessery
