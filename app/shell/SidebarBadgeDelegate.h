#pragma once

#include <QStyledItemDelegate>

namespace Tessery {

// Draws a row of the sidebar with its count badge at the trailing edge: a filled
// capsule when the badges are prominent, plain secondary text otherwise.
class SidebarBadgeDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The row's badge text (a QString); rows without one draw no badge.
    static constexpr int BadgeRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    bool prominent() const { return m_prominent; }
    void setProminent(bool prominent) { m_prominent = prominent; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_prominent = true;
};

} // namespace Tessery
