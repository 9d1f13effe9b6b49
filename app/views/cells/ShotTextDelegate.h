#pragma once

#include <QStyledItemDelegate>

namespace Tessery {

// The editor of the overview's set list, name and nickname cells: a plain line edit
// in the cells' monospaced font. Return commits the text as typed, Escape restores it.
class ShotTextDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
};

} // namespace Tessery
