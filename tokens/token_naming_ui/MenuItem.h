#pragma once

#include <QString>
#include <QVariant>
#include <memory>

class QAction;

namespace QuillmarkUI {

// A menu item with a title, no shortcut and no action of its own, carrying the given object.
std::unique_ptr<QAction> makeMenuItem(const QString& title, const QVariant& representedObject);

// The object a menu item carries (an empty variant when none).
QVariant representedObject(const QAction& item);

} // namespace QuillmarkUI
