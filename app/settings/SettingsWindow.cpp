#include "app/settings/SettingsWindow.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Tessery {

SettingsWindow::SettingsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("settings_window"));
    setWindowTitle(QStringLiteral("Settings"));
    setFixedWidth(600);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("settings_tabs"));
    for (const auto* title : {"General", "Presets", "Advanced", "Updates"}) {
        auto* page = new QLabel(QString(), m_tabs);
        m_tabs->addTab(page, QString::fromLatin1(title));
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
}

} // namespace Tessery
