/*
 * Changes the default item-delegate editing of preset names so that only Return commits; losing
 * focus or pressing Tab closes the editor without writing its text to the model.
 */
#include "app/settings/PresetNameDelegate.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace Tessery {

QWidget* PresetNameDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                          const QModelIndex& index) const {
    // The base class builds the editor for the name; it is named so it can be found by object
    // name.
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor->setObjectName(QStringLiteral("presetNameEditor"));
    return editor;
}

bool PresetNameDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    // Objects that are not widgets get the default handling.
    if (editor == nullptr) {
        return QStyledItemDelegate::eventFilter(object, event);
    }
    if (event->type() == QEvent::FocusOut) {
        // Closing without commitData drops the typed text; returning false still passes the
        // focus-out on to the editor.
        emit closeEditor(editor, NoHint);
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // Moving on is leaving the field, not committing it.
            emit closeEditor(editor, NoHint);
            // Returning true keeps Tab from moving focus to the next item.
            return true;
        }
    }
    // Return and Escape go to the default filter, which commits on Return and reverts on Escape.
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace Tessery
