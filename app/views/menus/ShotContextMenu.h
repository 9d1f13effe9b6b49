#pragma once

#include "app/data/queries/QueryObserver.h"
#include "app/data/queries/ShotURLQuery.h"
#include "app/views/ViewContext.h"
#include "session_core/database/Shot.h"

#include <QMenu>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Tessery {

class DocumentSettingsFollower;

// The context menu of one or more shots: folder actions on the shot the menu was
// opened on (enabled while its cached folder exists), and reading metadata, resetting
// nicknames, dropping or restoring and removing for every selected shot. Built for
// each showing; its items call the document's edits and present nothing themselves.
class ShotContextMenu : public QMenu {
    Q_OBJECT

public:
    // The sidebar's shot row: the menu acts on this shot value.
    ShotContextMenu(const Keelstone::Shot& shot, const ViewContext& context, QWidget* parent = nullptr);
    // Table rows by shot id: the selected rows, and the row the menu was opened on, which
    // the single-shot items act on (the first selected row when absent or not among
    // them). Ids are resolved in one read of the document.
    ShotContextMenu(const std::vector<std::optional<std::int64_t>>& selectedIDs,
                    std::optional<std::int64_t> clickedID, const ViewContext& context,
                    QWidget* parent = nullptr);
    ~ShotContextMenu() override;

    // The shot the single-shot items act on; none when it did not resolve.
    const std::optional<Keelstone::Shot>& firstShot() const { return m_firstShot; }
    // Every selected shot that resolved.
    const std::vector<Keelstone::Shot>& selectedShots() const { return m_selectedShots; }
    // The number of selected elements, resolved or not: the count the titles show.
    int selectionCount() const { return m_selectionCount; }
    // Whether the shot's cached folder and the document's settings have arrived, so the
    // folder items and "Read Metadata" show what they say (tests wait on it).
    bool loaded() const;

private:
    void build();
    void updateFolderItems();
    void updateReadMetadata();

    ViewContext m_context;
    std::optional<Keelstone::Shot> m_firstShot;
    std::vector<Keelstone::Shot> m_selectedShots;
    int m_selectionCount = 0;
    std::vector<QAction*> m_folderActions;
    QAction* m_readMetadata = nullptr;
    DocumentSettingsFollower* m_settings = nullptr;
    std::unique_ptr<PresenceObserver<ShotURLQuery>> m_shotURL;
};

} // namespace Tessery
