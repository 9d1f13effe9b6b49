/*
 * Shows and edits the pattern of one stored preset. A presence observer on the store delivers the
 * preset's row, and presenceChanged then switches between the placeholder page and the editor page
 * and rebuilds or refreshes the token pool. The pool reads the shown pattern and hands each edit
 * to save, which encodes it and writes the whole preset back. saveFinished counts the answers and
 * puts the stored pattern back on screen when the last answer is a failure. A change of the
 * regex-preview default rebuilds the pool while a preset is shown.
 */
#include "app/settings/PresetEditView.h"

#include "app/data/AppDefaults.h"
#include "app/data/presets/AvailableTokens.h"
#include "app/data/presets/PreviewContent.h"
#include "app/settings/DefaultsToggle.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "tokens/token_naming_ui/TokenPool.h"
#include "ui_kit/ui_extensions/WrappingCaption.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("PresetEditView"));
    return instance;
}

QString helpText(PresetKind kind) {
    return kind == PresetKind::output
               ? PresetEditView::tr("All output files are indexed, so include an extension to limit the file "
                                    "type, if needed.")
               : PresetEditView::tr(
                     "Only RAW files are indexed, so it isn't necessary to include a pattern to "
                     "exclude JPGs, TIFFs, or other files by extension.");
}

} // namespace

PresetEditView::PresetEditView(std::optional<std::int64_t> presetID, PresetManager& presets,
                               Quillmark::TokenManager& tokenManager, Platform::UserDefaults& defaults,
                               std::optional<QUrl> documentLocation, QWidget* parent)
    : QWidget(parent)
    , m_presetID(presetID)
    , m_presets(presets)
    , m_tokenManager(tokenManager)
    , m_defaults(defaults)
    , m_documentLocation(std::move(documentLocation))
    , m_observer(presets.queries()) {
    setObjectName(QStringLiteral("presetEditView"));
    setMinimumWidth(350);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    auto* empty = new QLabel(tr("No preset selected"));
    empty->setObjectName(QStringLiteral("noPresetSelected"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setForegroundRole(QPalette::PlaceholderText);
    // Page 0 is the placeholder and page 1 the editor; showsPreset and presenceChanged depend on
    // this order.
    m_pages->addWidget(empty);

    auto* editor = new QWidget;
    editor->setObjectName(QStringLiteral("presetEditor"));
    m_editorLayout = new QVBoxLayout(editor);
    m_help = new TessUIExtensions::WrappingCaption(QString());
    m_help->setObjectName(QStringLiteral("presetHelp"));
    m_help->setContentsMargins(8, 0, 8, 8);
    m_editorLayout->addWidget(m_help);
    // The pool is later inserted at position 0, above the help text, and its stretch of 4 against
    // this 1 gives it most of the free height.
    m_editorLayout->addStretch(1);
    m_pages->addWidget(editor);

    // The handler is set before the query, so any delivery the query starts already has a
    // receiver.
    m_observer.onChange = [this](const Presence<TokenPreset>& presence) { presenceChanged(presence); };
    m_observer.setQuery(TokenPreset::PresenceQuery{m_presetID});
    // The preview shows tokens in their regular-expression form while this is on.
    m_defaults.observe(DefaultsKey::regexPreviewMode, this, [this] {
        // Before the store delivers a preset there is nothing to preview, so the change waits for
        // the next rebuild.
        if (m_preset) {
            rebuildPool();
        }
    });
}

PresetEditView::~PresetEditView() = default;

bool PresetEditView::showsPreset() const {
    return m_pages->currentIndex() == 1;
}

void PresetEditView::presenceChanged(const Presence<TokenPreset>& presence) {
    // With no id or a deleted row, the cached preset is dropped; the old pool stays in the hidden
    // editor page until the next delivery, which rebuilds it because m_preset is then empty.
    if (!presence.exists()) {
        m_preset.reset();
        m_pages->setCurrentIndex(0);
        return;
    }
    const TokenPreset& stored = *presence.record();
    // The preview names the preset and the pool offers its kind's tokens.
    const bool rebuild = !m_preset || m_preset->name != stored.name || m_preset->kind != stored.kind;
    m_preset = stored;
    // While saves are pending, the last typed pattern stays shown; e.g. typing A then B sends two
    // saves, and the delivery carrying A must not replace B on screen.
    if (m_pendingSaves == 0) {
        m_shownPattern = stored.pattern;
    }
    m_help->setText(helpText(stored.kind));
    m_pages->setCurrentIndex(1);
    // The preview depends on the name and kind, so only a change of those or a missing pool needs
    // a new pool; otherwise the existing one is refreshed in place.
    if (rebuild || m_pool == nullptr) {
        rebuildPool();
    } else {
        m_pool->refresh();
    }
}

void PresetEditView::rebuildPool() {
    // Deleting a widget also takes it out of its layout, so the new pool can take position 0
    // without a stale entry.
    delete m_pool;
    const bool renderRegex = boolSetting(m_defaults, DefaultsKey::regexPreviewMode, false);
    auto context = std::make_shared<Keelstone::KeelstoneContent>(
        previewContent(*m_preset, m_documentLocation, renderRegex));
    // The pool reads m_shownPattern, not the stored preset, so an edit stays visible while its
    // save is under way.
    QuillmarkUI::TokensBinding binding{[this] { return m_tokenManager.decode(m_shownPattern); },
                                       [this](const Quillmark::PatternItems& items) { save(items); }};
    // The kind is captured by value, so the token-list callback does not read m_preset later.
    const bool isOutput = m_preset->kind == PresetKind::output;
    m_pool = new QuillmarkUI::TokenPool(
        std::move(binding), std::move(context), [isOutput] { return availableTokens(isOutput); },
        m_tokenManager);
    m_pool->setObjectName(QStringLiteral("tokenPool"));
    m_editorLayout->insertWidget(0, m_pool, 4);
}

void PresetEditView::save(const Quillmark::PatternItems& items) {
    // With no preset there is no row to write the pattern into.
    if (!m_preset) {
        return;
    }
    QString pattern;
    try {
        pattern = m_tokenManager.encode(items);
    } catch (const std::exception&) {
        // Pieces that cannot be written as a pattern are dropped.
        return;
    }
    // Set before the store answers, so the pool keeps showing the edit.
    m_shownPattern = pattern;
    TokenPreset changed = *m_preset;
    changed.pattern = pattern;
    // Counted before the call, so an answer that arrives at once still finds the count above zero.
    ++m_pendingSaves;
    m_presets.savePreset(changed, this,
                         [this](const Platform::Sql::DatabaseResult<void>& result) { saveFinished(result); });
}

void PresetEditView::saveFinished(const Platform::Sql::DatabaseResult<void>& result) {
    --m_pendingSaves;
    if (!result.succeeded()) {
        logger().error("Failed to save preset with error: %{public}s", Platform::describe(result.error()));
    }
    // Once every save is answered the store's pattern is the one to show.
    if (m_pendingSaves == 0 && m_preset && m_shownPattern != m_preset->pattern && !result.succeeded()) {
        // This happens only when the last answer fails and the screen differs from the store; e.g.
        // store A with a failed save of B puts A back on screen.
        m_shownPattern = m_preset->pattern;
        if (m_pool != nullptr) {
            m_pool->refresh();
        }
    }
}

} // namespace Tessery
