/*
 * Gives the shot text columns a frameless single-line editor in the monospaced font from
 * CaptureFileCells, parented to the widget the view passes in.
 */
#include "app/views/ShotTextDelegate.h"

#include "app/views/CaptureFileCells.h"

#include <QLineEdit>

namespace Tessery {

QWidget* ShotTextDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex&) const {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(QStringLiteral("shotTextEditor"));
    editor->setFont(CaptureFileCells::monospacedFont());
    editor->setFrame(false);
    return editor;
}

} // namespace Tessery
