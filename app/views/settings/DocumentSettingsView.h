#pragma once

#include "app/data/presets/PresetKind.h"
#include "app/data/presets/TokenPreset.h"
#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/views/ViewContext.h"
#include "app/views/settings/DocumentSettingsSelection.h"

#include <QWidget>
#include <functional>
#include <optional>

class QListWidget;
class QMenu;
class QListWidgetItem;
class QPushButton;
class QStackedWidget;

namespace TessUIExtensions {
class SidebarButtons;
}

namespace Tessery {

class MatchingPatternsView;
class SessionSettings;

// The content of the sheet in which the user edits a document's session settings and its matching
// patterns. The sidebar lists "Session Settings" and, under "File Patterns", the capture
// pattern and the output patterns; the detail column edits the selection. "Close" trims
// every pattern and then has the worker assign the capture files again and rebuild the
// shot-folder cache, after the sheet has gone.
class DocumentSettingsView : public QWidget {
    Q_OBJECT

public:
    explicit DocumentSettingsView(const ViewContext& context, QWidget* parent = nullptr);
    ~DocumentSettingsView() override;

    const DocumentSettingsSelection& selection() const { return m_selection; }
    void setSelection(const DocumentSettingsSelection& selection);

    // Opens the name prompt for a pattern to keep as a user preset; the settings window's
    // prompt when set, else nothing.
    using PresetPrompt =
        std::function<void(QWidget* parent, const Keelstone::MatchingPattern& preset, PresetKind kind)>;
    void setPresetPrompt(PresetPrompt prompt) { m_presetPrompt = std::move(prompt); }

    // The sheet's actions, as the buttons and menus run them.
    void addPattern();
    void duplicatePattern(const Keelstone::MatchingPattern& pattern);
    // Deletes the output pattern (after moving the selection off it); `done` runs when
    // the deletion has ended, for callers that wait.
    void deletePattern(const Keelstone::MatchingPattern& pattern, std::function<void()> done = {});
    void deleteSelectedPattern(std::function<void()> done = {});
    void applyCapturePreset(const QString& presetName, const QString& text);
    void applyOutputPreset(const Keelstone::MatchingPattern& pattern, const QString& presetName,
                           const QString& text);
    void saveCapturePatternAsPreset();
    void saveOutputPatternAsPreset(const Keelstone::MatchingPattern& pattern);
    // Dismisses the sheet and starts the clean-up; `done` runs when it has ended.
    void closeSettings(std::function<void()> done = {});

    // The last request of the name prompt.
    const std::optional<Keelstone::MatchingPattern>& newPreset() const { return m_newPreset; }
    PresetKind newPresetKind() const { return m_newPresetKind; }

    QListWidget* sidebarList() const { return m_list; }
    TessUIExtensions::SidebarButtons* sidebarButtons() const { return m_buttons; }
    QPushButton* closeButton() const { return m_close; }
    SessionSettings* sessionSettings() const { return m_sessionSettings; }
    MatchingPatternsView* patternEditor() const { return m_patternEditor; }
    const std::vector<Keelstone::MatchingPattern>& capturePatterns() const {
        return m_capturePatterns.value();
    }
    const std::vector<Keelstone::MatchingPattern>& outputPatterns() const { return m_outputPatterns.value(); }
    int deliveries() const { return m_capturePatterns.deliveries() + m_outputPatterns.deliveries(); }

    // The context menu of a sidebar row.
    void fillContextMenu(QMenu* menu, QListWidgetItem* item);

private:
    void rebuildList();
    void listSelectionChanged();
    void showSelection();
    void showContextMenu(const QPoint& position);
    // The output pattern with `id` as last delivered; null when there is none.
    const Keelstone::MatchingPattern* outputPattern(std::int64_t id) const;
    void renamePattern(QListWidgetItem* item);
    void selectPreviousPattern(std::int64_t id, std::function<void(bool proceed)> next);
    void trimWhitespaceOfAllPatterns(std::function<void()> done);
    std::vector<TokenPreset> userPresets(PresetKind kind) const;

    ViewContext m_context;
    DocumentSettingsSelection m_selection;
    QueryObserver<MatchingPatternQuery> m_capturePatterns;
    QueryObserver<MatchingPatternQuery> m_outputPatterns;
    std::optional<Keelstone::MatchingPattern> m_newPreset;
    PresetKind m_newPresetKind = PresetKind::capture;
    PresetPrompt m_presetPrompt;

    QListWidget* m_list = nullptr;
    TessUIExtensions::SidebarButtons* m_buttons = nullptr;
    QStackedWidget* m_detail = nullptr;
    SessionSettings* m_sessionSettings = nullptr;
    MatchingPatternsView* m_patternEditor = nullptr;
    QPushButton* m_close = nullptr;
    bool m_rebuilding = false;
};

} // namespace Tessery
