/*
 * Answers a token control's questions about its elements by consulting the token manager and each
 * token's TokenUI side. Titles come from TokenUI tokens and from text. Styles are rounded for
 * tokens and none otherwise. Typed text becomes a token through decodeSingle, and pasteboard text
 * is read with decode and written with encode. An exception from reading a typed run or writing
 * outgoing elements becomes "no answer" or false, so the control falls back on its own rule.
 */
#include "tokens/token_naming_ui/TokenCoordinator.h"

#include "tokens/token_naming/TokenUI.h"

#include <QMenu>
#include <QMimeData>

namespace QuillmarkUI {

using Quillmark::PatternItem;
using Quillmark::PatternItems;
using Quillmark::TokenUI;

TokenCoordinator::TokenCoordinator(Quillmark::TokenManager& manager)
    : m_manager(manager)
    , m_logger(QStringLiteral("Quillmark"), QStringLiteral("TokenField")) {}

std::optional<QString> TokenCoordinator::displayString(const PatternItem& item) const {
    if (const TokenUI* token = item.tokenAs<TokenUI>()) {
        return token->displayString();
    }
    // Values that are neither TokenUI tokens nor text get no title, so the control applies its own
    // rule.
    if (item.isText()) {
        return item.text();
    }
    return std::nullopt;
}

// Only text has an editing string; tokens and values give no answer.
std::optional<QString> TokenCoordinator::editingString(const PatternItem& item) const {
    if (item.isText()) {
        return item.text();
    }
    return std::nullopt;
}

TokenStyle TokenCoordinator::style(const PatternItem& item) const {
    return item.tokenAs<TokenUI>() ? TokenStyle::rounded : TokenStyle::none;
}

std::optional<PatternItem> TokenCoordinator::representedObject(const QString& editingString) const {
    try {
        return m_manager.decodeSingle(editingString);
    } catch (const std::exception&) {
        // An unregistered prefix is logged by the manager; the typed text stays text.
        return std::nullopt;
    }
}

// No element has a menu here; TokenFieldCoordinator overrides hasMenu and menu.
bool TokenCoordinator::hasMenu(const PatternItem&) const {
    return false;
}

std::unique_ptr<QMenu> TokenCoordinator::menu(const PatternItem&) {
    return nullptr;
}

std::optional<PatternItems> TokenCoordinator::readFromPasteboard(const QMimeData& pasteboard) const {
    // Data without text gives no answer rather than an empty list.
    if (!pasteboard.hasText()) {
        return std::nullopt;
    }
    return m_manager.decode(pasteboard.text());
}

bool TokenCoordinator::writeToPasteboard(const PatternItems& items, QMimeData& pasteboard) const {
    QString text;
    try {
        text = m_manager.encode(items);
    } catch (const std::exception& error) {
        m_logger.error("%{public}s", Platform::describe(error));
        // The pasteboard is left untouched on failure, which is what lets copying leave the
        // clipboard as it was.
        return false;
    }
    pasteboard.setText(text);
    return true;
}

} // namespace QuillmarkUI
