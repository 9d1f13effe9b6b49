/*
 * Builds the pattern editor widget: a TokenField over the owner's binding, a plain-text preview
 * label that the manager renders, and a list of pool tokens that are StaticToken row widgets. Each
 * write from the field goes through a wrapper binding that calls the owner's set and then
 * re-renders the preview, so the preview follows every edit. The list rows draw nothing
 * themselves. showSelection selects the whole text of the current row's token and clears the other
 * tokens, so that text selection is the only visible selection. updateEntries rebuilds the rows
 * only when the offered identifiers change, and an event filter on the list handles its focus and
 * Ctrl+C.
 */
#include "tokens/token_naming_ui/TokenPool.h"

#include "tokens/token_naming_ui/StaticToken.h"
#include "tokens/token_naming_ui/TokenField.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace QuillmarkUI {

namespace {

// The rows draw nothing of their own: each holds a token control that shows the selection.
class TokenRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The empty paint draws no row background, highlight or focus frame, so the only visible
    // selection is the text selection that showSelection puts into the row's StaticToken.
    void paint(QPainter*, const QStyleOptionViewItem&, const QModelIndex&) const override {}
};

} // namespace

// Storing availableTokens engages m_initialTokens, so entries() calls this callback on every use
// instead of asking the manager.
TokenPool::TokenPool(TokensBinding tokens, std::shared_ptr<const Quillmark::TokenContext> previewContext,
                     AvailableTokens availableTokens, Quillmark::TokenManager& manager, QWidget* parent)
    : QWidget(parent)
    , m_tokens(std::move(tokens))
    , m_previewContext(std::move(previewContext))
    , m_initialTokens(std::move(availableTokens))
    , m_manager(manager) {
    // build() reads m_tokens, m_previewContext and m_manager, so it runs only after every member
    // is initialised.
    build();
}

// m_initialTokens stays disengaged, so entries() takes its pool tokens from the manager.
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
                                   // The owner's set runs first, so the get inside updatePreview
                                   // already sees the new list.
                                   m_tokens.set(items);
                                   updatePreview();
                               }};
    // The field is a child of this widget and Qt deletes it with the pool; m_field is only a
    // pointer to it and does not own it.
    m_field = new TokenField(std::move(fieldBinding), BezelStyle::squareBezel, TokenStyle::rounded, m_manager,
                             this);
    m_field->setObjectName(QStringLiteral("tokenField"));
    layout->addWidget(m_field);

    auto* previewRow = new QHBoxLayout;
    auto* title = new QLabel(tr("Preview:"), this);
    title->setObjectName(QStringLiteral("previewTitle"));
    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("previewText"));
    // Plain text keeps a rendered name that contains markup characters from being read as rich
    // text.
    m_preview->setTextFormat(Qt::PlainText);
    m_preview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    previewRow->addWidget(title, 0, Qt::AlignVCenter);
    previewRow->addWidget(m_preview, 1, Qt::AlignVCenter);
    layout->addLayout(previewRow);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("tokenPoolEntries"));
    // One tab stop for the pool: the list takes the focus and its current row is the one
    // selection, drawn by that row's token rather than as a row highlight.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // StrongFocus lets both Tab and a click give the list focus, and the event filter turns that
    // focus into a current row.
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setItemDelegate(new TokenRowDelegate(m_list));
    // The filter sees the list's focus and key events before the list handles them.
    m_list->installEventFilter(this);
    // currentRowChanged fires for arrow keys as well as for setCurrentRow, so the token selection
    // follows every move of the current row.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { showSelection(); });
    layout->addWidget(m_list, 1);

    // These run last because they need m_preview and m_list, which are made above.
    updatePreview();
    updateEntries();
}

// The field reads the binding again itself. The preview and the entries then rebuild from the same
// source, and the entries change only if the offered ids changed.
void TokenPool::refresh() {
    m_field->refresh();
    updatePreview();
    updateEntries();
}

// Only the preview is rendered again; m_field and the entry rows are not touched, so the field
// keeps its undo history.
void TokenPool::setPreviewContext(std::shared_ptr<const Quillmark::TokenContext> previewContext) {
    m_previewContext = std::move(previewContext);
    updatePreview();
}

std::vector<PoolToken> TokenPool::entries() const {
    // With a callback, the types are fetched on every call, so the offered set can differ from one
    // refresh to the next.
    return m_initialTokens ? poolTokens((*m_initialTokens)()) : poolTokens(m_manager);
}

QList<StaticToken*> TokenPool::entryTokens() const {
    QList<StaticToken*> tokens;
    for (int row = 0; row < m_list->count(); ++row) {
        // Rows whose item widget is not a StaticToken are skipped, so the result can be shorter
        // than the row count.
        if (auto* token = qobject_cast<StaticToken*>(m_list->itemWidget(m_list->item(row)))) {
            tokens << token;
        }
    }
    return tokens;
}

void TokenPool::updatePreview() {
    // The list is read through the binding each time rather than kept, because the owner can
    // change it between calls.
    const Quillmark::PatternItems items = m_tokens.get();
    // The label starts from the pool's own font and palette on every call, so going from Empty
    // back to a rendered list drops the italic and the placeholder colour again.
    QFont font = this->font();
    QPalette palette = this->palette();
    if (items.empty()) {
        m_preview->setText(tr("Empty"));
        font.setItalic(true);
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    } else {
        // m_previewContext is dereferenced without a check, so a non-empty list needs a context to
        // have been given.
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
    // A rebuild would destroy the token widgets and lose the current row, so it is skipped when
    // the ids match in order and the row count agrees. For example, offered {A,B} with {A,B} shown
    // in two rows returns here, while {B,A} rebuilds.
    if (ids == m_shownIDs && m_list->count() == qsizetype(offered.size())) {
        return;
    }
    m_shownIDs = ids;
    // clear() deletes the items and their item widgets, and with them the pressed connections made
    // below.
    m_list->clear();
    for (const PoolToken& entry : offered) {
        auto* item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, entry.id);
        // The items are enabled but not selectable, which matches NoSelection: the current row
        // alone marks the choice.
        item->setFlags(Qt::ItemIsEnabled);
        auto* token = new StaticToken(entry.token, m_manager);
        token->setObjectName(QStringLiteral("poolToken:") + entry.id);
        // NoFocus keeps the pool a single tab stop, because the list holds focus for every row.
        token->setFocusPolicy(Qt::NoFocus);
        token->setSelectionFocusWidget(m_list);
        // A little air between the rows' bubbles.
        item->setSizeHint(token->sizeHint() + QSize(0, 4));
        m_list->setItemWidget(item, token);
        // A press makes the token's row current and moves focus to the list, so the filter's
        // Ctrl+C then copies this token. The captured item is deleted together with the token when
        // clear() runs.
        connect(token, &StaticToken::pressed, this, [this, item] {
            m_list->setCurrentItem(item);
            m_list->setFocus(Qt::MouseFocusReason);
            showSelection();
        });
    }
    // This applies the current row's selection to the new tokens, or clears them all when no row
    // is current.
    showSelection();
}

StaticToken* TokenPool::selectedEntryToken() const {
    QListWidgetItem* current = m_list->currentItem();
    // Returns nullptr when no row is current, which includes an empty list.
    return current ? qobject_cast<StaticToken*>(m_list->itemWidget(current)) : nullptr;
}

// A token that is not current is changed only if it has a selection. Every viewport is repainted
// because the filter also calls this on focus in and out, when no selection changes.
void TokenPool::showSelection() {
    StaticToken* selected = selectedEntryToken();
    for (StaticToken* token : entryTokens()) {
        if (token == selected) {
            token->selectAll();
        } else if (token->textCursor().hasSelection()) {
            QTextCursor cursor = token->textCursor();
            cursor.clearSelection();
            token->setTextCursor(cursor);
        }
        token->viewport()->update();
    }
}

bool TokenPool::eventFilter(QObject* watched, QEvent* event) {
    // Only events of m_list are handled here; events for every other object go straight to the
    // base class.
    if (watched == m_list) {
        switch (event->type()) {
        case QEvent::FocusIn:
            // When focus arrives with no current row, the first row is picked, so tabbing in shows
            // one selected token; an empty list keeps none.
            if (!m_list->currentItem() && m_list->count() > 0) {
                m_list->setCurrentRow(0);
            }
            showSelection();
            break;
        case QEvent::FocusOut:
            showSelection();
            break;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
                if (StaticToken* token = selectedEntryToken()) {
                    token->copySelection();
                }
                // Copy is consumed even when no token is selected, so the list's own copy handling
                // never runs.
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace QuillmarkUI
