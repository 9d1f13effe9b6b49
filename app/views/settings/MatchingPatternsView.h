#pragma once

#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/views/ViewContext.h"
#include "tokens/token_naming/PatternItem.h"
#include "tokens/token_naming/TokenContext.h"

#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>

class QLabel;
class QStackedLayout;

namespace QuillmarkUI {
class TokenPool;
}

namespace Tessery {

// The token editor of one matching pattern: the pattern as a token field over the pool of
// tokens that suit its kind, with a preview rendered for a sample shot and file (or as
// the matching expression while "regexPreviewMode" is on). Every change is stored at
// once; a pattern deleted meanwhile is neither shown nor written back.
class MatchingPatternsView : public QWidget {
    Q_OBJECT

public:
    explicit MatchingPatternsView(const ViewContext& context, QWidget* parent = nullptr);
    ~MatchingPatternsView() override;

    // Follows another pattern (none shows "No pattern selected").
    void setPatternID(std::optional<std::int64_t> id);
    std::optional<std::int64_t> patternID() const;

    // The pattern shown, or none.
    const std::optional<Keelstone::MatchingPattern>& pattern() const { return m_pattern; }
    QuillmarkUI::TokenPool* tokenPool() const { return m_pool; }
    QLabel* placeholder() const { return m_placeholder; }
    int deliveries() const { return m_presence.deliveries(); }

private:
    void presenceChanged(const Presence<Keelstone::MatchingPattern>& presence);
    void rebuildPool();
    std::shared_ptr<const Quillmark::TokenContext> previewContext() const;
    void updatePreviewContext();
    Quillmark::PatternItems storedItems() const;
    void store(const Quillmark::PatternItems& items);

    ViewContext m_context;
    PresenceObserver<PatternPresence> m_presence;
    std::optional<Keelstone::MatchingPattern> m_pattern;
    // The pattern text the field shows, so a delivery of the view's own write is not
    // shown again (which would restart the field's undo history).
    QString m_shownText;
    QStackedLayout* m_stack = nullptr;
    QLabel* m_placeholder = nullptr;
    QuillmarkUI::TokenPool* m_pool = nullptr;
};

} // namespace Tessery
