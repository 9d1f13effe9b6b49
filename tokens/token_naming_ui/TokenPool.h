#pragma once

#include "tokens/token_naming/TokenContext.h"
#include "tokens/token_naming/TokenManager.h"
#include "tokens/token_naming_ui/PoolToken.h"
#include "tokens/token_naming_ui/TokensBinding.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;

namespace QuillmarkUI {

class StaticToken;
class TokenField;

// The pattern editor of the pattern and preset editors: a token field over the bound list,
// the line "Preview:" with the list rendered in the preview context ("Empty" for an empty
// list), and the tokens to pick from, each a StaticToken to copy or drag into the field. The
// list is one tab stop with one selection: the arrow keys move it, Ctrl+C copies its token.
class TokenPool : public QWidget {
    Q_OBJECT
public:
    using AvailableTokens = std::function<Quillmark::TokenTypeList()>;

    // Offers the pool tokens of the types `availableTokens` gives.
    TokenPool(TokensBinding tokens, std::shared_ptr<const Quillmark::TokenContext> previewContext,
              AvailableTokens availableTokens, Quillmark::TokenManager& manager, QWidget* parent = nullptr);
    // Offers the pool tokens of every registered type that takes part in pattern editing.
    TokenPool(TokensBinding tokens, std::shared_ptr<const Quillmark::TokenContext> previewContext,
              Quillmark::TokenManager& manager, QWidget* parent = nullptr);
    ~TokenPool() override;

    // Produces the content anew from the binding: field, preview and entries.
    void refresh();
    // Renders the preview in another context (another pattern name, regular-expression
    // mode or document name); the field, its undo history and the entries stay.
    void setPreviewContext(std::shared_ptr<const Quillmark::TokenContext> previewContext);

    // The entries offered, in order.
    std::vector<PoolToken> entries() const;

    TokenField* tokenField() const { return m_field; }
    QLabel* previewLabel() const { return m_preview; }
    QListWidget* entryList() const { return m_list; }
    // The entries' controls, in order.
    QList<StaticToken*> entryTokens() const;
    // The entry the list's one selection is on, or nullptr.
    StaticToken* selectedEntryToken() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the list's current entry as the one selected token.
    void showSelection();
    void build();
    void updatePreview();
    void updateEntries();

    TokensBinding m_tokens;
    std::shared_ptr<const Quillmark::TokenContext> m_previewContext;
    std::optional<AvailableTokens> m_initialTokens;
    Quillmark::TokenManager& m_manager;

    TokenField* m_field = nullptr;
    QLabel* m_preview = nullptr;
    QListWidget* m_list = nullptr;
    QStringList m_shownIDs;
};

} // namespace QuillmarkUI
