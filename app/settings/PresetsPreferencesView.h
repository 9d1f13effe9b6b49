#pragma once

#include "app/data/presets/PresetManager.h"
#include "app/data/presets/PresetQuery.h"
#include "app/data/queries/QueryObserver.h"
#include "platform/defaults/UserDefaults.h"
#include "tokens/token_naming/TokenManager.h"

#include <QWidget>
#include <cstdint>
#include <optional>
#include <set>

class QMenu;
class QSplitter;
class QToolButton;
class QTreeView;
class QVBoxLayout;

namespace TessUIExtensions {
class SidebarButton;
}

namespace Tessery {

class PresetEditView;
class PresetListModel;

// The "Presets" pane: the user's presets of the store in a capture and an output
// section beside the editor of the selected one. Presets are created, duplicated,
// removed and renamed in the store at once; failures are logged, never shown, and
// the list keeps showing what the store holds.
class PresetsPreferencesView : public QWidget {
    Q_OBJECT

public:
    using PresetID = PresetManager::PresetID;

    PresetsPreferencesView(PresetManager& presets, Quillmark::TokenManager& tokenManager,
                           Platform::UserDefaults& defaults = Platform::UserDefaults::standard(),
                           QWidget* parent = nullptr);
    ~PresetsPreferencesView() override;

    // The selected preset's id; it stays when the preset goes away elsewhere.
    PresetID selection() const { return m_selection; }
    void setSelection(PresetID presetID);

    QTreeView* list() const { return m_list; }
    PresetListModel* model() const { return m_model; }
    PresetEditView* editor() const { return m_editor; }
    QToolButton* addButton() const { return m_addButton; }
    TessUIExtensions::SidebarButton* removeButton() const { return m_removeButton; }

    // The list's context menu for the row at `index` (none: the background).
    QMenu* makeContextMenu(const QModelIndex& index);

    void createPreset(PresetKind kind);
    void duplicatePresets(const std::set<PresetID>& presetIDs);
    void removePresets(const std::set<PresetID>& presetIDs);
    void removeSelectedPreset();

signals:
    // An action's store operation has answered (for tests and the shell).
    void operationFinished();

private:
    void followModelChanges();
    void followModelChangesEnding();
    QWidget* makeList();
    QWidget* makeBottomBar();
    void showSelectionInList();
    void renamePreset(PresetID presetID, const QString& name);

    PresetManager& m_presets;
    Quillmark::TokenManager& m_tokenManager;
    Platform::UserDefaults& m_defaults;
    PresetID m_selection;
    bool m_showingSelection = false;
    bool m_modelChanging = false;

    QSplitter* m_splitter = nullptr;
    QTreeView* m_list = nullptr;
    PresetListModel* m_model = nullptr;
    QToolButton* m_addButton = nullptr;
    TessUIExtensions::SidebarButton* m_removeButton = nullptr;
    QVBoxLayout* m_editorLayout = nullptr;
    PresetEditView* m_editor = nullptr;
    QueryObserver<TokenPreset::PresetQuery> m_capturePresets;
    QueryObserver<TokenPreset::PresetQuery> m_outputPresets;
};

} // namespace Tessery
