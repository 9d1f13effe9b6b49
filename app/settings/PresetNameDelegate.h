#pragma once

#include <QStyledItemDelegate>

namespace Tessery {

// Edits a preset's name in the list the way stored names are edited everywhere:
// Return commits, Escape or leaving the field throws the edit away.
class PresetNameDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* editor, QEvent* event) override;
};

} // namespace Tessery
