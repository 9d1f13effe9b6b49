/*
 * Adds the application's entries to the View menu and keeps their check marks in step with where
 * each value is stored. The badges toggle writes a user default and also observes it, so a change
 * made elsewhere updates the mark. The grouping choices write the focused document's nesting mode
 * through its edits. A DocumentSettingsFollower is re-pointed whenever focus changes, and
 * updateGrouping marks the mode it delivers. The four section items only set the focused window's
 * navigation.
 */
#include "app/views/menus/ViewMenu.h"

#include "app/views/menus/FocusedDocument.h"
#include "app/views/menus/MenuBarPlacement.h"
#include "app/views/settings/DocumentSettingsFollower.h"
#include "platform/defaults/UserDefaults.h"

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

namespace Tessery {

namespace {

const QString badgesKey = QStringLiteral("showFileCountBadges");

// An unset default counts as on, so badges show until the user turns them off; a stored value is
// read as a bool.
bool showBadges(const Platform::UserDefaults& defaults) {
    const QVariant value = defaults.value(badgesKey);
    return value.isValid() ? value.toBool() : true;
}

} // namespace

ViewMenu::ViewMenu(QMenuBar* bar, Platform::UserDefaults& defaults, FocusedDocument& focused)
    : QObject(bar)
    , m_defaults(defaults)
    , m_focused(focused)
    , m_settings(new DocumentSettingsFollower(focused.context(), this)) {
    setObjectName(QStringLiteral("viewMenuEntries"));
    // After the sidebar commands, at the place the View menu keeps for its additions.
    MenuGroup view(findOrAddMenu(bar, tr("View"), QStringLiteral("viewMenu"), tr("Window")),
                   QStringLiteral("view_additions"));

    m_badges = view.addAction(tr("File Count Badges"));
    m_badges->setObjectName(QStringLiteral("fileCountBadges"));
    m_badges->setCheckable(true);
    m_badges->setChecked(showBadges(defaults));
    connect(m_badges, &QAction::toggled, this,
            [this](bool checked) { m_defaults.setValue(badgesKey, checked); });
    // Re-reads the stored default rather than trusting the item, so a change made elsewhere moves
    // the mark. When the mark does change, toggled fires and writes the same value back.
    defaults.observe(badgesKey, this, [this] { m_badges->setChecked(showBadges(m_defaults)); });

    QMenu* grouping = view.addMenu(tr("Shotlist Grouping"));
    grouping->setObjectName(QStringLiteral("shotlistGroupingMenu"));
    m_grouping = new QActionGroup(this);
    m_grouping->setExclusive(true);
    const std::pair<QString, Keelstone::NestingMode> modes[] = {
        {tr("Ungrouped"), Keelstone::NestingMode::none},
        {tr("By Set List"), Keelstone::NestingMode::setList},
        {tr("By Shot Status"), Keelstone::NestingMode::status},
    };
    // names is matched to modes by index, so the two arrays must keep the same order and length.
    const char* names[] = {"groupingNone", "groupingSetList", "groupingStatus"};
    for (std::size_t i = 0; i < std::size(modes); ++i) {
        QAction* choice = grouping->addAction(modes[i].first);
        choice->setObjectName(QString::fromLatin1(names[i]));
        choice->setCheckable(true);
        // The mode's raw value kept in the action's data is what updateGrouping compares against
        // to choose the checked item.
        choice->setData(QVariant::fromValue(Keelstone::rawValue(modes[i].second)));
        m_grouping->addAction(choice);
        const Keelstone::NestingMode mode = modes[i].second;
        connect(choice, &QAction::triggered, this, [this, mode] {
            // Without a focused document the choice writes nothing.
            if (const auto edits = m_focused.edits()) {
                edits->shotlist().setNestingMode(mode);
            }
            // The mark follows the stored value, which arrives with the next delivery.
            updateGrouping();
        });
    }
    view.addSeparator();

    using Kind = ContentViewSelection::Kind;
    // Each entry gives title, object name, section kind and digit key; the shortcut is Ctrl plus
    // that digit, e.g. Kind::unassigned on Ctrl+3.
    const std::tuple<QString, const char*, Kind, Qt::Key> sections[] = {
        {tr("Shotlist Overview"), "showOverview", Kind::overview, Qt::Key_1},
        {tr("All Files"), "showAllFiles", Kind::allCaptureFiles, Qt::Key_2},
        {tr("Unassigned Shots"), "showUnassigned", Kind::unassigned, Qt::Key_3},
        {tr("Missing Output"), "showMissingOutput", Kind::missingOutput, Qt::Key_4},
    };
    for (const auto& [title, name, kind, key] : sections) {
        QAction* button = view.addAction(title);
        button->setObjectName(QString::fromLatin1(name));
        button->setShortcut(QKeySequence(Qt::CTRL | key));
        // The init-capture copies the structured binding's value into the lambda for each item.
        connect(button, &QAction::triggered, this, [this, kind = kind] {
            if (const auto edits = m_focused.edits()) {
                edits->window().setNavigation(ContentViewSelection::section(kind));
            }
        });
    }
    view.addSeparator();

    // When focus moves, the follower switches to the new document's settings, and its changed
    // signal re-marks the grouping.
    connect(&m_focused, &FocusedDocument::changed, this,
            [this] { m_settings->setDocument(m_focused.context()); });
    connect(m_settings, &DocumentSettingsFollower::changed, this, &ViewMenu::updateGrouping);
    updateGrouping();
}

void ViewMenu::updateGrouping() {
    // With no document or no settings delivered yet the mode is none, so "Ungrouped" is checked.
    // Otherwise the one item whose data equals the stored mode's raw value is checked, and the
    // group's exclusivity unchecks the rest.
    const Keelstone::NestingMode mode =
        m_settings->settings() ? m_settings->settings()->sidebarNestingMode : Keelstone::NestingMode::none;
    for (QAction* choice : m_grouping->actions()) {
        choice->setChecked(choice->data().toLongLong() == Keelstone::rawValue(mode));
    }
}

} // namespace Tessery
