#include "tokens/token_naming_ui/TokenPool.h"

#include "tokens/token_naming_ui/StaticToken.h"
#include "tokens/token_naming_ui/TokenField.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace QuillmarkUI {

TokenPool::TokenPool(TokensBinding tokens, std::shared_ptr<const Quillmark::TokenContext> previewContext,
                     AvailableTokens availableTokens, Quillmark::TokenManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_tokens(std::move(tokens))
    , m_previewContext(std::move(previewContext))
    , m_initialTokens(std::move(availableTokens))
    , m_manager(manager) {
    build();
}

TokenPool::TokenPool(TokensBinding tokens, std::shared_ptr<const Quillmark::TokenContext> previewContext,
                     Quillmark::TokenManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_tokens(std::move(tokens))
    , m_previewContext(std::move(previewContext))
    , m_manager(manager) {
    build();
}

TokenPool::~TokenPool() = default;

void TokenPool::build() {
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignLeft);

    // The field writes through the owner's binding; the preview follows each write.
    TokensBinding fieldBinding{[this] { return m_tokens.get(); },
                               [this](const Quillmark::PatternItems& items) {
                                   m_tokens.set(items);
                                   updatePreview();
                               }};
    m_field = new TokenField(std::move(fieldBinding), BezelStyle::squareBezel, TokenStyle::rounded, m_manager,
                             this);
    m_field->setObjectName(QStringLiteral("tokenField"));
    layout->addWidget(m_field);

    auto* previewRow = new QHBoxLayout;
    auto* title = new QLabel(tr("Preview:"), this);
    title->setObjectName(QStringLiteral("previewTitle"));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("previewText"));
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    previewRow->addWidget(title, 0, Qt::AlignVCenter);
    previewRow->addWidget(m_preview, 1, Qt::AlignVCenter);
    layout->addLayout(previewRow);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("tokenPoolEntries"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_list, 1);

    updatePreview();
    updateEntries();
}

void TokenPool::refresh() {
    m_field->refresh();
    updatePreview();
    updateEntries();
}

void TokenPool::setPreviewContext(std::shared_ptr<const Quillmark::TokenContext> previewContext) {
    m_previewContext = std::move(previewContext);
    updatePreview();
}

std::vector<PoolToken> TokenPool::entries() const {
    return m_initialTokens ? poolTokens((*m_initialTokens)()) : poolTokens(m_manager);
}

QList<StaticToken*> TokenPool::entryTokens() const {
    QList<StaticToken*> tokens;
    for (int row = 0; row < m_list->count(); ++row) {
        if (auto* token = qobject_cast<StaticToken*>(m_list->itemWidget(m_list->item(row)))) {
            tokens << token;
        }
    }
    return tokens;
}

void TokenPool::updatePreview() {
    const Quillmark::PatternItems items = m_tokens.get();
    QFont font = this->font();
    QPalette palette = this->palette();
    if (items.empty()) {
        m_preview->setText(tr("Empty"));
        font.setItalic(true);
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    } else {
        m_preview->setText(m_manager.renderTokens(items, *m_previewContext));
    }
    m_preview->setFont(font);
    m_preview->setPalette(palette);
}

void TokenPool::updateEntries() {
    const std::vector<PoolToken> offered = entries();
    QStringList ids;
    for (const PoolToken& entry : offered) {
        ids << entry.id;
    }
    if (ids == m_shownIDs && m_list->count() == qsizetype(offered.size())) {
        return;
    }
    m_shownIDs = ids;
    m_list->clear();
    for (const PoolToken& entry : offered) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, entry.id);
        item->setFlags(Qt::ItemIsEnabled);
        auto* token = new StaticToken(entry.token, m_manager);
        token->setObjectName(QStringLiteral("poolToken:") + entry.id);
        item->setSizeHint(token->sizeHint());
        m_list->setItemWidget(item, token);
    }
}

} // namespace QuillmarkUI
