/*
 * Builds the context menu for one shot or for a table selection of shots. The chosen shots are
 * read once, when the menu is made, and every item acts on that snapshot through the context's
 * edits. The folder items act on one "first" shot, and their enabling follows a query for that
 * shot's cached folder. Read Metadata follows the document settings. Both may arrive after build,
 * and loaded() tells when both have come.
 */
#include "app/views/menus/ShotContextMenu.h"

#include "app/data/formatting/Inflection.h"
#include "app/views/editing/EditFailure.h"
#include "app/views/settings/DocumentSettingsFollower.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"

#include <algorithm>
#include <set>

namespace Tessery {

using Keelstone::Shot;

namespace {

// Created on first use and shared by every menu.
const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("ShotContextMenu"));
    return instance;
}

// The stored shots of the ids, in one read; none when the read fails (logged).
std::vector<Shot> fetchShots(const ViewContext& context, const std::set<std::int64_t>& ids, QWidget* within) {
    // One read covers all ids. On failure, tellEditFailure reports it and the handler logs it, and
    // the menu carries on with no shots.
    auto shots = context.edits().shots(ids);
    if (tellEditFailure(
            shots, context.presenter, within, QStringLiteral("The selected shots could not be read."),
            [](const std::exception& error) {
                logger().error("Failed to read the selected shots: %@", Platform::describe(error));
            })) {
        return {};
    }
    return std::move(*shots.value);
}

} // namespace

// The single-shot form needs no read: the shot is both the selection and the first shot.
ShotContextMenu::ShotContextMenu(const Shot& shot, const ViewContext& context, QWidget* parent)
    : QMenu(parent)
    , m_context(context)
    , m_firstShot(shot)
    , m_selectedShots{shot}
    , m_selectionCount(1) {
    build();
}

ShotContextMenu::ShotContextMenu(const std::vector<std::optional<std::int64_t>>& selectedIDs,
                                 std::optional<std::int64_t> clickedID, const ViewContext& context,
                                 QWidget* parent)
    : QMenu(parent)
    , m_context(context) {
    // A set: equal elements count once.
    const std::set<std::optional<std::int64_t>> elements(selectedIDs.begin(), selectedIDs.end());
    // Counts distinct entries, including one nullopt entry. For example, {5, 5, nullopt} gives 2
    // while only id 5 is fetched.
    m_selectionCount = int(elements.size());
    std::set<std::int64_t> ids;
    for (const auto& id : elements) {
        if (id) {
            ids.insert(*id);
        }
    }
    m_selectedShots = fetchShots(context, ids, parent);
    // The clicked row when it is selected, else the first selected id.
    if (!ids.empty()) {
        // For a selection {3, 7}, a click on 7 gives 7. A click on an unselected 9 gives 3, the
        // smallest id, since the set is ordered.
        const std::int64_t first = clickedID && ids.count(*clickedID) != 0 ? *clickedID : *ids.begin();
        const auto found = std::find_if(m_selectedShots.begin(), m_selectedShots.end(),
                                        [first](const Shot& shot) { return shot.id == first; });
        // If the read failed or returned no shot with that id, m_firstShot stays empty. That keeps
        // the first-shot items disabled.
        if (found != m_selectedShots.end()) {
            m_firstShot = *found;
        }
    }
    build();
}

ShotContextMenu::~ShotContextMenu() = default;

void ShotContextMenu::build() {
    setObjectName(QStringLiteral("shotContextMenu"));
    const auto add = [this](const QString& title, const char* name, auto action) {
        QAction* item = addAction(title);
        item->setObjectName(QString::fromLatin1(name));
        connect(item, &QAction::triggered, this, action);
        return item;
    };
    // Binds a ShotFolders member function. m_firstShot is checked when the item is triggered, so
    // an empty first shot makes it a no-op.
    const auto onFirstShot = [this](void (DocumentActions::ShotFolders::*operation)(const Shot&)) {
        return [this, operation] {
            if (m_firstShot) {
                (m_context.edits().shotFolders().*operation)(*m_firstShot);
            }
        };
    };
    m_folderActions.push_back(
        add(tr("Show in Finder"), "showInFinder", onFirstShot(&DocumentActions::ShotFolders::openInFinder)));
    m_folderActions.push_back(add(tr("Show in Capture One"), "showInCaptureOne",
                                  onFirstShot(&DocumentActions::ShotFolders::openInCaptureOne)));
    addSeparator();
    m_folderActions.push_back(add(tr("Set as Capture Folder"), "setAsCaptureFolder",
                                  onFirstShot(&DocumentActions::ShotFolders::setCaptureFolder)));
    m_folderActions.push_back(add(tr("Add to Favorites"), "addToFavorites",
                                  onFirstShot(&DocumentActions::ShotFolders::addFavorite)));
    m_folderActions.push_back(add(tr("Remove from Favorites"), "removeFromFavorites",
                                  onFirstShot(&DocumentActions::ShotFolders::removeFavorite)));
    addSeparator();
    // The first shot has to exist, but the scan covers the whole selection.
    m_readMetadata = add(tr("Read Metadata"), "readMetadata", [this] {
        if (m_firstShot) {
            m_context.edits().indexing().scanSelectedMetadata(m_selectedShots);
        }
    });
    QAction* reset = add(inflect(tr("Reset %lld Nicknames"), m_selectionCount), "resetNicknames",
                         [this] { m_context.edits().shotlist().resetNicknames(m_selectedShots); });
    // Enabled only when at least one selected shot has a nickname.
    reset->setEnabled(std::any_of(m_selectedShots.begin(), m_selectedShots.end(),
                                  [](const Shot& shot) { return shot.nickname.has_value(); }));
    addSeparator();
    // If any selected shot is dropped, the item restores them all; otherwise it drops them all.
    // The choice is fixed when the menu is built.
    const bool anyDropped = std::any_of(m_selectedShots.begin(), m_selectedShots.end(),
                                        [](const Shot& shot) { return shot.dropped(); });
    QAction* toggle =
        add(inflect(anyDropped ? tr("Restore %lld Shots") : tr("Drop %lld Shots"), m_selectionCount),
            "toggleDropped", [this, anyDropped] {
                // Passes !anyDropped as the new dropped state for every selected shot.
                m_context.edits().shotlist().toggleDroppedStatus(m_selectedShots, !anyDropped);
            });
    const bool firstHasID = m_firstShot && m_firstShot->id;
    toggle->setEnabled(firstHasID);
    // Collects the ids of the selected shots, skipping those without one. The deletion runs only
    // when the first shot has an id.
    QAction* remove = add(tr("Remove from Shotlist"), "removeFromShotlist", [this] {
        std::vector<std::int64_t> ids;
        for (const Shot& shot : m_selectedShots) {
            if (shot.id) {
                ids.push_back(*shot.id);
            }
        }
        if (m_firstShot && m_firstShot->id) {
            m_context.edits().shotlist().deleteShots(ids);
        }
    });
    remove->setEnabled(firstHasID);

    // Both run before m_shotURL and m_settings exist, so the folder items and Read Metadata start
    // out disabled.
    updateFolderItems();
    updateReadMetadata();
    // The folder items follow the shot's cached folder; Read Metadata follows the
    // document's capture folder. Both arrive shortly after the menu opens.
    m_shotURL = std::make_unique<PresenceObserver<ShotURLQuery>>(m_context.queries());
    m_shotURL->onChange = [this](const Presence<Keelstone::ShotURL>&) { updateFolderItems(); };
    // With no first shot, the query gets a nullopt id.
    m_shotURL->setQuery(ShotURLQuery{m_firstShot ? m_firstShot->id : std::nullopt});
    m_settings = new DocumentSettingsFollower(m_context, this);
    connect(m_settings, &DocumentSettingsFollower::changed, this, &ShotContextMenu::updateReadMetadata);
}

bool ShotContextMenu::loaded() const {
    // True once the folder query has delivered at least once and the follower holds settings.
    return m_shotURL && m_shotURL->deliveries() > 0 && m_settings && m_settings->settings().has_value();
}

void ShotContextMenu::updateFolderItems() {
    // The folder items need a first shot and a delivered record whose pathExists is true.
    const bool exists = m_firstShot && m_shotURL && m_shotURL->presence().record() &&
                        m_shotURL->presence().record()->pathExists;
    for (QAction* action : m_folderActions) {
        action->setEnabled(exists);
    }
}

void ShotContextMenu::updateReadMetadata() {
    // Read Metadata needs settings with a capture folder and a first shot.
    const bool hasFolder = m_settings && m_settings->settings() && m_settings->settings()->captureFolder;
    m_readMetadata->setEnabled(hasFolder && m_firstShot.has_value());
}

} // namespace Tessery
