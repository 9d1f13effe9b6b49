/*
 * Connects a TokenField's edits and token menus to the bound list. Each content change is written
 * whole to the binding inside a BindingWrite, so the field refreshes once after the write, not
 * during it. Menus are built from a TokenUI token's menu items, and each action carries its
 * MenuToken. Choosing an action replaces the token at the MenuToken's list position in a fresh
 * copy of the list. The replacement is shown in the field as an undoable edit, and then the list
 * is written back.
 */
#include "tokens/token_naming_ui/TokenFieldCoordinator.h"

#include "tokens/token_naming/TokenType.h"
#include "tokens/token_naming/TokenUI.h"
#include "tokens/token_naming_ui/ApplyMenuToken.h"
#include "tokens/token_naming_ui/MenuItem.h"
#include "tokens/token_naming_ui/TokenField.h"

#include <QAction>
#include <QMenu>

namespace QuillmarkUI {

using Quillmark::MenuToken;
using Quillmark::PatternItem;
using Quillmark::PatternItems;
using Quillmark::TokenUI;

namespace {

// Names an element's type for the log: "String" for text, the token type's name, or the meta-type
// name of a value.
QString typeName(const PatternItem& item) {
    switch (item.kind()) {
    case PatternItem::Kind::text:
        return QStringLiteral("String");
    case PatternItem::Kind::token:
        return item.token()->type().name();
    case PatternItem::Kind::value:
        break;
    }
    // The value case breaks out of the switch so that it reaches this line.
    return QString::fromUtf8(item.value().metaType().name());
}

} // namespace

TokenFieldCoordinator::TokenFieldCoordinator(TokenField& parent, TokensBinding data)
    : TokenCoordinator(parent.manager())
    , m_parent(parent)
    , m_data(std::move(data)) {}

bool TokenFieldCoordinator::hasMenu(const PatternItem& item) const {
    const TokenUI* token = item.tokenAs<TokenUI>();
    return token && token->hasMenu();
}

std::unique_ptr<QMenu> TokenFieldCoordinator::menu(const PatternItem& item) {
    const TokenUI* token = item.tokenAs<TokenUI>();
    // Only TokenUI tokens get a menu; anything else gets none.
    if (!token) {
        return nullptr;
    }
    auto menu = std::make_unique<QMenu>();
    for (const MenuToken& menuToken : token->menuItems()) {
        QAction* added = makeMenuItem(menuToken.title, QVariant::fromValue(menuToken)).release();
        // The released action gets the menu as parent, so it is deleted with the menu; the
        // lambda's raw pointer lasts as long as that menu.
        added->setParent(menu.get());
        menu->addAction(added);
        connect(added, &QAction::triggered, this, [this, added] { menuAction(*added); });
    }
    return menu;
}

// Writes the control's whole current content, text pieces included, through the binding.
void TokenFieldCoordinator::controlTextDidChange(const TokenControl& control) {
    update(control.objectValue());
}

void TokenFieldCoordinator::menuAction(const QAction& item) {
    const QVariant object = QuillmarkUI::representedObject(item);
    // Actions that carry no MenuToken are ignored.
    if (object.metaType() != QMetaType::fromType<MenuToken>()) {
        return;
    }
    const MenuToken& menuToken = *static_cast<const MenuToken*>(object.constData());
    // Reads the current bound list, which may differ from the one the menu was made from.
    PatternItems items = m_data.get();
    // The position belongs to the list the menu was made from; a list that has since become
    // shorter has nothing there to change.
    if (menuToken.token < 0 || menuToken.token >= qint64(items.size())) {
        logger().debug("Menu choice for position %ld outside a list of %ld tokens", menuToken.token,
                       qint64(items.size()));
        return;
    }
    PatternItem& element = items[std::size_t(menuToken.token)];
    const TokenUI* token = element.tokenAs<TokenUI>();
    if (!token) {
        logger().error("Who put a %s in the token field?", typeName(element));
        return;
    }
    // The old element is kept so that showReplacement can find the shown token still equal to it.
    const PatternItem before = element;
    element = PatternItem(applyMenuToken(*token, menuToken));
    // Showing the replacement first puts it on the control's undo stack, since replaceObject
    // announces nothing; update then passes the change on.
    m_parent.showReplacement(menuToken.token, before, element);
    update(items);
}

void TokenFieldCoordinator::update(const PatternItems& items) {
    // Refreshes that setting the binding may trigger are held back until this guard is destroyed
    // at the end of the method, which then refreshes once.
    const TokenField::BindingWrite write(m_parent);
    logger().info("Updating %ld tokens", qint64(items.size()));
    m_data.set(items);
}

} // namespace QuillmarkUI
