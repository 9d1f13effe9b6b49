/*
 * Shows one matching pattern, followed by id through a presence observer, either as a placeholder
 * label or as a token pool whose edits are written straight back. Each delivery updates the cached
 * pattern: a missing pattern shows the placeholder; a new id, a change between capture and output,
 * or the first pattern makes a new pool; a rename only renews the preview; a text changed
 * elsewhere refreshes the pool. The pool reads and writes through storedItems and store, and
 * m_shownText holds the last text the pool is known to show, so the delivery of the view's own
 * write does not refresh it.
 */
#include "app/views/settings/MatchingPatternsView.h"

#include "app/data/AppDefaults.h"
#include "app/data/editing/PatternEditing.h"
#include "app/data/presets/AvailableTokens.h"
#include "app/data/presets/PreviewContent.h"
#include "app/document/SessionStatus.h"
#include "app/views/editing/EditFailure.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "tokens/token_naming/TokenManager.h"
#include "tokens/token_naming_ui/TokenField.h"
#include "tokens/token_naming_ui/TokenPool.h"

#include <QLabel>
#include <QStackedLayout>

using Keelstone::MatchingPattern;

namespace Tessery {
namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"),
                                           QStringLiteral("MatchingPatternsEditor"));
    return instance;
}

} // namespace

MatchingPatternsView::MatchingPatternsView(const ViewContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_presence(context.queries()) {
    setObjectName(QStringLiteral("matching_patterns_view"));
    setMinimumWidth(400);
    m_stack = new QStackedLayout(this);
    m_placeholder = new QLabel(QStringLiteral("No pattern selected"), this);
    m_placeholder->setObjectName(QStringLiteral("no_pattern_placeholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setForegroundRole(QPalette::PlaceholderText);
    m_stack->addWidget(m_placeholder);

    // Every delivery of the followed pattern, present or gone, goes through presenceChanged.
    m_presence.onChange = [this](const Presence<MatchingPattern>& presence) { presenceChanged(presence); };
    // Switching the regex preview mode only swaps the preview of the pool already shown.
    m_context.defaults->observe(DefaultsKey::regexPreviewMode, this, [this] { updatePreviewContext(); });
    setPatternID(std::nullopt);
}

MatchingPatternsView::~MatchingPatternsView() = default;

void MatchingPatternsView::setPatternID(std::optional<std::int64_t> id) {
    m_presence.setQuery(PatternPresence{id});
}

// Answers the id of the last delivered record, not the id asked for with setPatternID, so it is
// none until a pattern has been delivered.
std::optional<std::int64_t> MatchingPatternsView::patternID() const {
    const auto& query = m_presence.presence();
    return query.record() ? query.record()->id : std::nullopt;
}

void MatchingPatternsView::presenceChanged(const Presence<MatchingPattern>& presence) {
    const std::optional<MatchingPattern> before = m_pattern;
    // A deleted pattern hides the pool behind the placeholder but keeps it; the next pattern
    // delivered is compared with the previous `before` record, which is then none, so it gets a
    // new pool.
    m_pattern = presence.exists() ? presence.record() : std::nullopt;
    if (!m_pattern) {
        m_stack->setCurrentWidget(m_placeholder);
        return;
    }
    // The available tokens depend on whether the pattern is an output one, so a change of kind
    // needs a new pool just as a change of pattern does.
    if (!m_pool || !before || before->id != m_pattern->id || before->isOutput != m_pattern->isOutput) {
        rebuildPool();
        return;
    }
    // The preview is rendered with the pattern's name, so a rename needs a new preview context.
    if (before->name != m_pattern->name) {
        updatePreviewContext();
    }
    // The field already shows its own edits; a text changed elsewhere is shown anew.
    if (m_pattern->pattern != m_shownText) {
        m_shownText = m_pattern->pattern;
        m_pool->refresh();
    }
}

void MatchingPatternsView::rebuildPool() {
    // The old pool leaves the stack at once and is deleted later by the event loop.
    if (m_pool) {
        m_stack->removeWidget(m_pool);
        m_pool->deleteLater();
    }
    // The kind is copied so the token list of this pool stays fixed even when m_pattern later
    // changes.
    const bool isOutput = m_pattern->isOutput;
    QuillmarkUI::TokensBinding binding{[this] { return storedItems(); },
                                       [this](const Quillmark::PatternItems& items) { store(items); }};
    m_shownText = m_pattern->pattern;
    m_pool = new QuillmarkUI::TokenPool(
        std::move(binding), previewContext(), [isOutput] { return availableTokens(isOutput); },
        *m_context.tokens, this);
    m_pool->setObjectName(QStringLiteral("pattern_token_pool"));
    m_stack->addWidget(m_pool);
    m_stack->setCurrentWidget(m_pool);
}

// Needs a current pattern, which it dereferences; the preview uses that pattern, the document's
// database URL and the regex flag read at call time.
std::shared_ptr<const Quillmark::TokenContext> MatchingPatternsView::previewContext() const {
    const bool regex = m_context.defaults->boolValue(DefaultsKey::regexPreviewMode);
    return std::make_shared<Keelstone::KeelstoneContent>(
        previewContent(*m_pattern, m_context.edits().status()->databaseURL(), regex));
}

void MatchingPatternsView::updatePreviewContext() {
    if (m_pool && m_pattern) {
        m_pool->setPreviewContext(previewContext());
    }
}

Quillmark::PatternItems MatchingPatternsView::storedItems() const {
    // With no pattern the pool gets the decoding of an empty text.
    return m_context.tokens->decode(m_pattern ? m_pattern->pattern : QString());
}

void MatchingPatternsView::store(const Quillmark::PatternItems& items) {
    // Edits are dropped while no pattern is shown or the pattern has no id yet.
    if (!m_pattern || !m_pattern->id) {
        return;
    }
    QString text;
    try {
        text = m_context.tokens->encode(items);
    } catch (const std::exception&) {
        // An edit that cannot be written keeps the stored text.
        return;
    }
    // Cache and shown text are set before the write, so when the store delivers the same text,
    // presenceChanged finds it equal and leaves the field as it is; a different text set elsewhere
    // still refreshes it.
    m_pattern->pattern = text;
    m_shownText = text;
    const std::int64_t id = *m_pattern->id;
    tellEditFailure(m_context.edits().updatePatternText(id, text), m_context.presenter, this,
                    QStringLiteral("The pattern could not be changed."),
                    [](const std::exception& error) { logger().error("%s", Platform::describe(error)); });
}

} // namespace Tessery
