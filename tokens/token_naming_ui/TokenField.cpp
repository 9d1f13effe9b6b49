/*
 * Keeps the elements a token field shows in step with the bound pattern list. refresh reads the
 * list and picks the least disruptive update. When the list matches the shown elements, it renews
 * the tokens in place. While typed or undone text is the same pattern once written, it leaves the
 * control alone. Otherwise it replaces the whole content. Comparisons go through the token
 * manager's encoding, so two tokens match when they write the same text. showReplacement swaps one
 * shown token as an undoable edit, and refresh does nothing while a BindingWrite is open.
 */
#include "tokens/token_naming_ui/TokenField.h"

#include "tokens/token_naming/Token.h"
#include "tokens/token_naming/TokenType.h"

namespace QuillmarkUI {

using Quillmark::PatternItem;
using Quillmark::PatternItems;

namespace {

// The items with adjacent text joined, as the control shows them.
PatternItems joinedText(const PatternItems& items) {
    PatternItems joined;
    for (const PatternItem& item : items) {
        // Example: text "a", token T, text "b", text "c", text "" gives "a", T, "bc". Later text
        // is appended to the last piece, and an empty piece after an object or at the start is
        // dropped, as objectValue reports adjacent text as one piece.
        if (item.isText() && !joined.empty() && joined.back().isText()) {
            joined.back() = PatternItem(joined.back().text() + item.text());
        } else if (!item.isText() || !item.text().isEmpty()) {
            joined.push_back(item);
        }
    }
    return joined;
}

} // namespace

TokenField::TokenField(TokensBinding tokens, BezelStyle bezelStyle, TokenStyle tokenStyle,
                       Quillmark::TokenManager& manager, QWidget* parent)
    : TokenControl(parent)
    , m_manager(manager)
    , m_tokens(std::move(tokens))
    , m_coordinator(std::make_unique<Coordinator>(*this, m_tokens)) {
    setBezelStyle(bezelStyle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setTokenStyle(tokenStyle);
    setDelegate(m_coordinator.get());
    setObjectValue(m_tokens.get());
    connect(this, &TokenControl::textDidChange, this, [this] { m_coordinator->controlTextDidChange(*this); });
}

TokenField::~TokenField() {
    setDelegate(nullptr);
}

void TokenField::refresh() {
    // Inside a BindingWrite the refresh is held back; the outermost write's destructor calls
    // refresh once its count drops to zero.
    if (m_writes > 0) {
        return;
    }
    const PatternItems items = m_tokens.get();
    // When the list matches what is shown, only the token objects are renewed, keeping the cursor,
    // selection and undo history.
    if (renewShownObjects(items)) {
        return;
    }
    // While typing, and while undo brings typed text back, the owner holds the same pattern with
    // that text read as tokens: showing its list would reset the field and its undo history.
    if ((hasEditingText() || isUndoing()) && samePatternText(items)) {
        return;
    }
    // Replacing the content announces no change, so textDidChange does not feed this list back to
    // the coordinator; the undo history starts afresh.
    setObjectValue(items);
}

void TokenField::showReplacement(qint64 position, const PatternItem& before, const PatternItem& after) {
    for (const int shown : objectPositions()) {
        const PatternItem* item = objectAt(shown);
        // A token's id is compared with its position in the bound list, and the shown element must
        // still equal the one the menu changed. Without a match nothing is replaced.
        if (item && item->token() && item->token()->id() == position && sameObject(*item, before)) {
            replaceObject(shown, after);
            return;
        }
    }
}

bool TokenField::renewShownObjects(const PatternItems& items) {
    const PatternItems shown = objectValue();
    const PatternItems wanted = joinedText(items);
    // After joining text the piece counts must agree, since the lists are matched piece by piece.
    if (shown.size() != wanted.size()) {
        return false;
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i].isText() != wanted[i].isText()) {
            return false;
        }
        // Text pieces must match exactly; objects must pass sameObject.
        if (shown[i].isText() ? shown[i].text() != wanted[i].text() : !sameObject(shown[i], wanted[i])) {
            return false;
        }
    }
    // Because counts and kinds matched, the nth object in the wanted list stands at the nth shown
    // object position; value() gives -1 past the end.
    const QList<int> positions = objectPositions();
    qsizetype object = 0;
    for (const PatternItem& item : wanted) {
        if (item.isText()) {
            continue;
        }
        const int position = positions.value(object++, -1);
        const PatternItem* current = objectAt(position);
        // A token that writes the same but carries another id, such as a position moved by an edit
        // earlier in the list, gets the new element. refreshObject makes no edit, so later menu
        // choices see current positions.
        if (current && current->token() && item.token() && current->token()->id() != item.token()->id()) {
            refreshObject(position, item);
        }
    }
    return true;
}

bool TokenField::sameObject(const PatternItem& shown, const PatternItem& item) const {
    // Different kinds never match. Values compare by description. Tokens need the same type
    // object, compared by address, and equal encoded text.
    if (shown.kind() != item.kind()) {
        return false;
    }
    if (!shown.isToken()) {
        return shown.description() == item.description();
    }
    if (&shown.token()->type() != &item.token()->type()) {
        return false;
    }
    try {
        return m_manager.encode(*shown.token()) == m_manager.encode(*item.token());
    } catch (const std::exception&) {
        return false;
    }
}

bool TokenField::samePatternText(const PatternItems& items) const {
    try {
        // Compared as the owner stores it: typed token text reads back in its written form.
        const QString shown = m_manager.encode(m_manager.decode(m_manager.encode(objectValue())));
        return shown == m_manager.encode(items);
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace QuillmarkUI
