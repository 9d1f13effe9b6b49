/*
 * Wraps QAction as a menu item whose data slot carries the represented object, which
 * representedObject reads back.
 */
#include "tokens/token_naming_ui/MenuItem.h"

#include <QAction>

namespace QuillmarkUI {

std::unique_ptr<QAction> makeMenuItem(const QString& title, const QVariant& representedObject) {
    auto item = std::make_unique<QAction>(title);
    item->setShortcut(QKeySequence());
    item->setData(representedObject);
    return item;
}

QVariant representedObject(const QAction& item) {
    return item.data();
}

} // namespace QuillmarkUI
