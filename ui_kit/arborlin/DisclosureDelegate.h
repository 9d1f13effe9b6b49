#pragma once

#include <QPointer>
#include <QStyledItemDelegate>

namespace Arborlin {

// Draws item rows with one delegate and group rows with another (the standard
// delegate where none is given).
class DisclosureDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    DisclosureDelegate(QAbstractItemDelegate* itemDelegate, QAbstractItemDelegate* groupDelegate,
                       QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QAbstractItemDelegate* delegateFor(const QModelIndex& index) const;

    QPointer<QAbstractItemDelegate> m_itemDelegate;
    QPointer<QAbstractItemDelegate> m_groupDelegate;
};

} // namespace Arborlin
