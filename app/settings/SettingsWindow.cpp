/*
 * Builds the application's Settings window as a fixed-width top-level widget holding a tab widget.
 * build() must run first in each constructor, because it creates m_tabs. With services, each of
 * the four panes gets the references it needs. Without services, placeholder labels take the same
 * four titles.
 */
#include "app/settings/SettingsWindow.h"

#include "app/settings/AdvancedPreferencesView.h"
#include "app/settings/GeneralPreferencesView.h"
#include "app/settings/PresetsPreferencesView.h"
#include "ui_kit/ui_extensions/Symbols.h"
#include "updater/UpdatesPreferencesView.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace Tessery {

namespace {

// If no symbol of that name is found, the tab gets an empty icon rather than a broken one.
QIcon tabIcon(const QString& symbol) {
    return TessUIExtensions::hasSymbol(symbol) ? TessUIExtensions::symbolIcon(symbol) : QIcon();
}

} // namespace

// The window flag makes this a separate top-level window even when a parent is given.
SettingsWindow::SettingsWindow(const SettingsServices& services, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    build();
    m_tabs->addTab(new GeneralPreferencesView(services.presets, services.defaults),
                   tabIcon(QStringLiteral("gearshape")), tr("General"));
    m_tabs->addTab(new PresetsPreferencesView(services.presets, services.tokens, services.defaults),
                   tabIcon(QStringLiteral("numbers.rectangle")), tr("Presets"));
    m_tabs->addTab(new AdvancedPreferencesView(services.defaults), tabIcon(QStringLiteral("flask")),
                   tr("Advanced"));
    m_tabs->addTab(new UpdatesPreferencesView(services.updater, services.updaterDelegate, services.defaults),
                   tabIcon(QStringLiteral("arrow.down.circle")), tr("Updates"));
}

SettingsWindow::SettingsWindow(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    build();
    // The titles are plain literals passed through tr(), so they translate as the real tab titles
    // do.
    for (const auto* title : {"General", "Presets", "Advanced", "Updates"}) {
        m_tabs->addTab(new QLabel(QString(), m_tabs), tr(title));
    }
}

void SettingsWindow::build() {
    setObjectName(QStringLiteral("settings_window"));
    setWindowTitle(tr("Settings"));
    // This 600 width is the one the Presets pane plans for when sizing its splitter.
    setFixedWidth(600);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("settings_tabs"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
}

} // namespace Tessery
