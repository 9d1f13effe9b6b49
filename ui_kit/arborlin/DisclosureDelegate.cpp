/*
 * Forwards painting and sizing of each row to the item or the group delegate, chosen by the row's
 * IsGroupRole. The standard behaviour is the fallback.
 */
#include "ui_kit/arborlin/DisclosureDelegate.h"

#include "ui_kit/arborlin/NestedDisclosureGroupModel.h"

namespace Arborlin {

DisclosureDelegate::DisclosureDelegate(QAbstractItemDelegate* itemDelegate,
                                       QAbstractItemDelegate* groupDelegate, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_itemDelegate(itemDelegate)
    , m_groupDelegate(groupDelegate) {}

// A row without IsGroupRole reads as false and so counts as an item. A QPointer turns null once
// its delegate is deleted, and callers treat null as no delegate.
QAbstractItemDelegate* DisclosureDelegate::delegateFor(const QModelIndex& index) const {
    const bool isGroup = index.data(NestedDisclosureGroupModel::IsGroupRole).toBool();
    return isGroup ? m_groupDelegate.data() : m_itemDelegate.data();
}

void DisclosureDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    // Uses standard painting when the chosen delegate is absent or deleted. sizeHint makes the
    // same choice, so a row's size and its painting come from one delegate.
    if (QAbstractItemDelegate* delegate = delegateFor(index)) {
        delegate->paint(painter, option, index);
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
}

QSize DisclosureDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (QAbstractItemDelegate* delegate = delegateFor(index)) {
        return delegate->sizeHint(option, index);
    }
    return QStyledItemDelegate::sizeHint(option, index);
}

} // namespace Arborlin
