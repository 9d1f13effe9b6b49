/*
 * Builds a document window's menu bar. installAppMenus adds File, an empty Edit, View, Window and
 * Help in that order, then passes the bar and the scene's focused document to addEditMenu and
 * addDocumentMenus. Each menu and action gets an object name. Handlers mostly use the window or
 * content view as their connection context, so their connections end when that object is
 * destroyed. Several menus set their state on aboutToShow rather than following signals: the
 * recent list, Revert's enabled state, the Show/Hide texts and whether help links are enabled.
 */
#include "app/shell/AppMenus.h"

#include "app/data/formatting/FileNameFormat.h"
#include "app/shell/ContentView.h"
#include "app/shell/DocumentScene.h"
#include "app/shell/DocumentToolbar.h"
#include "app/shell/DocumentWindow.h"
#include "app/shell/HelpLinks.h"
#include "app/shell/TesseryApp.h"
#include "app/shell/ViewFactory.h"
#include "platform/documents/DocumentController.h"
#include "ui_kit/ui_extensions/MenuText.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace Tessery {

namespace {

// The menu bar owns the new menu; the object name identifies it, as the group markers' names
// identify insertion points.
QMenu* addMenu(QMenuBar* menuBar, const QString& objectName, const QString& title) {
    QMenu* menu = menuBar->addMenu(title);
    menu->setObjectName(objectName);
    return menu;
}

// With the default empty sequence the action gets no shortcut.
QAction* addItem(QMenu* menu, const QString& objectName, const QString& text,
                 const QKeySequence& shortcut = {}) {
    QAction* action = menu->addAction(text);
    action->setObjectName(objectName);
    action->setShortcut(shortcut);
    return action;
}

// A separator that marks where a later group of items is inserted (right after it).
void addGroupMarker(QMenu* menu, const QString& objectName) {
    menu->addSeparator()->setObjectName(objectName);
}

// Rebuilt from scratch on each call: clear() first, so repeated fills never stack duplicate
// entries.
void fillRecent(QMenu* recent, DocumentScene& scene, DocumentWindow& window) {
    recent->clear();
    const QStringList paths = scene.controller().recentDocuments();
    for (const QString& path : paths) {
        QAction* action =
            recent->addAction(TessUIExtensions::menuItemText(formatFileName(QFileInfo(path).fileName())));
        action->setToolTip(formatFileName(path));
        // The path is captured by copy because the loop's reference dies with the iteration; the
        // window as context ends the connection when that window goes.
        QObject::connect(action, &QAction::triggered, &window,
                         [&scene, &window, path] { scene.openPath(path, &window); });
    }
    recent->addSeparator();
    QAction* clear = addItem(recent, QStringLiteral("file_clear_recent"), QStringLiteral("Clear Menu"));
    // With no recent paths, the submenu shows only a disabled Clear Menu. Clearing does not refill
    // it here; the next aboutToShow does.
    clear->setEnabled(!paths.isEmpty());
    QObject::connect(clear, &QAction::triggered, &window,
                     [&scene] { scene.controller().clearRecentDocuments(); });
}

void installFileMenu(QMenuBar* menuBar, DocumentScene& scene, DocumentWindow& window) {
    QMenu* file = addMenu(menuBar, QStringLiteral("file_menu"), QStringLiteral("&File"));
    QObject::connect(addItem(file, QStringLiteral("file_new"), QStringLiteral("New"), QKeySequence::New),
                     &QAction::triggered, &window, [&scene] { scene.newDocument(); });
    QObject::connect(addItem(file, QStringLiteral("file_open"), QStringLiteral("Open…"), QKeySequence::Open),
                     &QAction::triggered, &window, [&scene, &window] { scene.openDocument(&window); });
    QMenu* recent = file->addMenu(QStringLiteral("Open Recent"));
    recent->setObjectName(QStringLiteral("file_open_recent"));
    // Refilled every time it opens, so paths added or cleared from any window since the last fill
    // show up.
    QObject::connect(recent, &QMenu::aboutToShow, &window,
                     [recent, &scene, &window] { fillRecent(recent, scene, window); });
    // Also filled once now, so the submenu has its items before it is first shown.
    fillRecent(recent, scene, window);
    file->addSeparator();
    QObject::connect(
        addItem(file, QStringLiteral("file_close"), QStringLiteral("Close"), QKeySequence::Close),
        &QAction::triggered, &window, [&window] { window.close(); });
    QObject::connect(addItem(file, QStringLiteral("file_save"), QStringLiteral("Save"), QKeySequence::Save),
                     &QAction::triggered, &window, [&scene, &window] { scene.save(window); });
    QObject::connect(
        addItem(file, QStringLiteral("file_save_as"), QStringLiteral("Save As…"), QKeySequence::SaveAs),
        &QAction::triggered, &window, [&scene, &window] { scene.saveAs(window); });
    QAction* revert = addItem(file, QStringLiteral("file_revert"), QStringLiteral("Revert to Saved"));
    QObject::connect(revert, &QAction::triggered, &window, [&scene, &window] { scene.revert(window); });
    // Revert's enabled state is worked out only when File opens, from window.canRevert() at that
    // moment.
    QObject::connect(file, &QMenu::aboutToShow, &window,
                     [revert, &window] { revert->setEnabled(window.canRevert()); });
    // The document commands put their import and export group after this marker.
    addGroupMarker(file, QStringLiteral("file_import_export"));
    // A literal Ctrl+, because Settings has no standard key sequence.
    QObject::connect(addItem(file, QStringLiteral("app_settings"), QStringLiteral("Settings…"),
                             QKeySequence(QStringLiteral("Ctrl+,"))),
                     &QAction::triggered, &window, [&scene] { scene.showSettings(); });
    file->addSeparator();
    QObject::connect(addItem(file, QStringLiteral("app_quit"), QStringLiteral("Quit"), QKeySequence::Quit),
                     &QAction::triggered, &window, [&scene] { scene.quit(); });
}

void installViewMenu(QMenuBar* menuBar, DocumentWindow& window) {
    QMenu* view = addMenu(menuBar, QStringLiteral("view_menu"), QStringLiteral("&View"));
    ContentView* content = window.contentView();
    QAction* sidebar = addItem(view, QStringLiteral("view_toggle_sidebar"), QStringLiteral("Hide Sidebar"),
                               QKeySequence(QStringLiteral("Meta+Ctrl+S")));
    // The content view is the context here, so the toggle's connection lives as long as the view
    // it flips.
    QObject::connect(sidebar, &QAction::triggered, content,
                     [content] { content->setSidebarPresented(!content->sidebarPresented()); });
    // The document's View additions (grouping, badges, the four views) go after this
    // marker, right after the sidebar command.
    addGroupMarker(view, QStringLiteral("view_additions"));
    QAction* inspector =
        addItem(view, QStringLiteral("view_toggle_inspector"), QStringLiteral("Hide Inspector"),
                QKeySequence(QStringLiteral("Meta+Ctrl+I")));
    QObject::connect(inspector, &QAction::triggered, content,
                     [content] { content->setInspectorPresented(!content->inspectorPresented()); });
    QAction* toolbar = addItem(view, QStringLiteral("view_toggle_toolbar"), QStringLiteral("Hide Toolbar"));
    QObject::connect(toolbar, &QAction::triggered, &window,
                     [&window] { window.toolbar()->setVisible(!window.toolbar()->isVisible()); });
    // The three texts are correct only once View has opened; before that they read "Hide …". That
    // matches ContentView, whose sidebar and inspector start presented.
    QObject::connect(view, &QMenu::aboutToShow, &window, [sidebar, inspector, toolbar, content, &window] {
        sidebar->setText(content->sidebarPresented() ? QStringLiteral("Hide Sidebar")
                                                     : QStringLiteral("Show Sidebar"));
        inspector->setText(content->inspectorPresented() ? QStringLiteral("Hide Inspector")
                                                         : QStringLiteral("Show Inspector"));
        toolbar->setText(window.toolbar()->isVisible() ? QStringLiteral("Hide Toolbar")
                                                       : QStringLiteral("Show Toolbar"));
    });
}

// The link and defaults are captured by reference, so both must outlive the menu's actions. The
// item is enabled only while helpAddress gives a non-empty URL.
void addHelpLink(QMenu* menu, const HelpLink& link, const Platform::UserDefaults& defaults) {
    QAction* action = addItem(menu, QString::fromLatin1(link.objectName), QString::fromLatin1(link.title));
    const auto follow = [action, &link, &defaults] {
        action->setEnabled(!helpAddress(defaults, link).isEmpty());
    };
    // Run once now for the initial state, then again each time the menu opens, so a change in the
    // defaults is reflected.
    follow();
    QObject::connect(menu, &QMenu::aboutToShow, action, follow);
    // The address is read again when triggered rather than trusting the enabled state set at show;
    // an empty one opens nothing.
    QObject::connect(action, &QAction::triggered, action, [&link, &defaults] {
        const QUrl address = helpAddress(defaults, link);
        if (!address.isEmpty()) {
            QDesktopServices::openUrl(address);
        }
    });
}

void installHelpMenu(QMenuBar* menuBar, DocumentScene& scene, DocumentWindow& window) {
    const Platform::UserDefaults& defaults = scene.app().defaults();
    QMenu* help = addMenu(menuBar, QStringLiteral("help_menu"), QStringLiteral("&Help"));
    addHelpLink(help, helpPage, defaults);
    help->addSeparator();
    addHelpLink(help, makerPage, defaults);
    // The two social links go into their own submenu, which gets its own aboutToShow checks
    // through addHelpLink.
    QMenu* follow = help->addMenu(QStringLiteral("Follow Us on"));
    follow->setObjectName(QStringLiteral("help_follow_us"));
    addHelpLink(follow, mastodonPage, defaults);
    addHelpLink(follow, instagramPage, defaults);
    help->addSeparator();
    QObject::connect(
        addItem(help, QStringLiteral("app_check_for_updates"), QStringLiteral("Check for Updates…")),
        &QAction::triggered, &window, [&scene, &window] { scene.app().updater().checkForUpdates(&window); });
}

} // namespace

// Edit is added empty here so it keeps its place between File and View. addEditMenu and
// addDocumentMenus run last, once every menu and group marker above exists.
void installAppMenus(QMenuBar* menuBar, DocumentScene& scene, DocumentWindow& window) {
    installFileMenu(menuBar, scene, window);
    addMenu(menuBar, QStringLiteral("edit_menu"), QStringLiteral("&Edit"));
    installViewMenu(menuBar, window);
    QMenu* windowMenu = addMenu(menuBar, QStringLiteral("window_menu"), QStringLiteral("&Window"));
    QObject::connect(addItem(windowMenu, QStringLiteral("window_shotlist_information"),
                             QStringLiteral("Shotlist Information"),
                             QKeySequence(QStringLiteral("Ctrl+Alt+S"))),
                     &QAction::triggered, &window, [&scene] { scene.showInformationWindow(); });
    installHelpMenu(menuBar, scene, window);
    addEditMenu(menuBar, scene.focusedDocument());
    addDocumentMenus(menuBar, scene.focusedDocument());
}

} // namespace Tessery
