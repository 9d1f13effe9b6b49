#pragma once

#include "app/data/presets/PresenceQuery.h"
#include "app/data/presets/PresetManager.h"
#include "app/data/queries/QueryObserver.h"
#include "platform/defaults/UserDefaults.h"
#include "tokens/token_naming/TokenManager.h"

#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <optional>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace QuillmarkUI {
class TokenPool;
}

namespace Tessery {

// The editor of one user preset's pattern: the token pool over the pattern with a
// preview and the token types of the preset's kind, and a help text on what files
// such a pattern is matched against. Every edit saves the whole pattern at once;
// with no preset (no id, or its row is gone) it shows "No preset selected".
class PresetEditView : public QWidget {
    Q_OBJECT

public:
    PresetEditView(std::optional<std::int64_t> presetID, PresetManager& presets,
                   Quillmark::TokenManager& tokenManager,
                   Platform::UserDefaults& defaults = Platform::UserDefaults::standard(),
                   std::optional<QUrl> documentLocation = std::nullopt, QWidget* parent = nullptr);
    ~PresetEditView() override;

    std::optional<std::int64_t> presetID() const { return m_presetID; }
    // The preset shown, once the store has delivered it.
    const std::optional<TokenPreset>& preset() const { return m_preset; }
    bool showsPreset() const;
    QuillmarkUI::TokenPool* tokenPool() const { return m_pool; }
    QLabel* helpLabel() const { return m_help; }
    // Saves started and not yet answered by the store.
    int pendingSaves() const { return m_pendingSaves; }

private:
    void presenceChanged(const Presence<TokenPreset>& presence);
    void rebuildPool();
    void save(const Quillmark::PatternItems& items);
    void saveFinished(const Platform::Sql::DatabaseResult<void>& result);

    std::optional<std::int64_t> m_presetID;
    PresetManager& m_presets;
    Quillmark::TokenManager& m_tokenManager;
    Platform::UserDefaults& m_defaults;
    std::optional<QUrl> m_documentLocation;

    // The stored preset, and the pattern shown: the stored one, or the one last
    // typed while its save is under way.
    std::optional<TokenPreset> m_preset;
    QString m_shownPattern;
    int m_pendingSaves = 0;

    QStackedWidget* m_pages = nullptr;
    QVBoxLayout* m_editorLayout = nullptr;
    QuillmarkUI::TokenPool* m_pool = nullptr;
    QLabel* m_help = nullptr;
    PresenceObserver<TokenPreset::PresenceQuery> m_observer;
};

} // namespace Tessery
