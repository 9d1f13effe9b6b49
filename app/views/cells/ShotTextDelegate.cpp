/*
 * Gives the overview's editable text cells a frameless QLineEdit in the monospaced file-name font;
 * reading the value into the editor and writing it back is left to QStyledItemDelegate.
 */
#include "app/views/cells/ShotTextDelegate.h"

#include "app/views/cells/CaptureFileCells.h"

#include <QLineEdit>

namespace Tessery {

QWidget* ShotTextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("shotTextEditor"));
    editor->setFont(CaptureFileCells::monospacedFont());
    // Without a frame, the editor fills the cell without drawing a border of its own.
    editor->setFrame(false);
    return editor;
}

} // namespace Tessery
