/*
 * Builds the Add and Remove pair as borderless tool buttons with text beside a symbol icon, and
 * adds helpers that let a hosting bar restyle any tool buttons. The constructor moves each action
 * into its click handler, and an empty std::function makes that button do nothing.
 * setRemoveDisabled keeps the stored flag and the Remove button's enabled state in step.
 * showIconsOnly turns every tool button it finds into an icon-only button the size of a
 * SidebarButton's frame.
 */
#include "ui_kit/ui_extensions/SidebarButtons.h"

#include "ui_kit/ui_extensions/SidebarButton.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace TessUIExtensions {

namespace {

QToolButton* makeButton(const QString& title, const QString& symbol, const QString& objectName) {
    auto* button = new QToolButton;
    button->setObjectName(objectName);
    button->setText(title);
    button->setToolTip(title);
    button->setIcon(symbolIcon(symbol));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true); // borderless
    return button;
}

} // namespace

SidebarButtons::SidebarButtons(bool removeDisabled, std::function<void()> addItemAction,
                               std::function<void()> removeItemAction, QWidget* parent)
    : QWidget(parent)
    , m_add(makeButton(tr("Add"), QStringLiteral("plus"), QStringLiteral("add")))
    , m_remove(makeButton(tr("Remove"), QStringLiteral("minus"), QStringLiteral("remove")))
    , m_removeDisabled(false) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(m_add);
    layout->addWidget(m_remove);
    layout->addStretch(1);
    connect(m_add, &QToolButton::clicked, this, [action = std::move(addItemAction)] {
        if (action) {
            action();
        }
    });
    connect(m_remove, &QToolButton::clicked, this, [action = std::move(removeItemAction)] {
        if (action) {
            action();
        }
    });
    // The member starts as false and is set here, so the flag and the button's enabled state agree
    // from construction on.
    setRemoveDisabled(removeDisabled);
}

void SidebarButtons::setRemoveDisabled(bool disabled) {
    m_removeDisabled = disabled;
    m_remove->setEnabled(!disabled);
}

void showIconsOnly(QWidget* widget) {
    // findChildren searches recursively, so tool buttons inside nested widgets are restyled too.
    for (QToolButton* button : widget->findChildren<QToolButton*>()) {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(true);
        // The frame, symbol size and tone of a SidebarButton, so both kinds of bar button look alike.
        button->setIconSize(QSize(14, 14));
        // For icons made by symbolIcon, the icon's name is the symbol name. Those icons are remade
        // with the secondary tone; any other icon is kept as it is.
        if (const QString symbol = button->icon().name(); hasSymbol(symbol)) {
            button->setIcon(symbolIcon(symbol, SymbolTone::secondary));
        }
        button->setFixedSize(SidebarButton::pixelFrameSize());
    }
}

void dropOwnPadding(QWidget* widget) {
    if (QLayout* layout = widget->layout()) {
        layout->setContentsMargins(0, 0, 0, 0);
    }
}

} // namespace TessUIExtensions
