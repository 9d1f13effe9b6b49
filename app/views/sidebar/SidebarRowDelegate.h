#pragma once

#include <QPersistentModelIndex>
#include <QStyledItemDelegate>

namespace Tessery {

// Draws the sidebar's rows: the standard row, the file-count badge at the trailing edge
// of shot rows (while badges are shown and the count is not zero), and the accent
// background under the row a drag would drop onto.
class SidebarRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit SidebarRowDelegate(QObject* parent = nullptr);

    void setShowBadges(bool show) { m_showBadges = show; }
    bool showBadges() const { return m_showBadges; }
    void setDropTarget(const QModelIndex& index) { m_dropTarget = index; }
    QModelIndex dropTarget() const { return m_dropTarget; }

    // The badge text of a row ("12"), empty when the row shows none.
    QString badgeText(const QModelIndex& index) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    bool m_showBadges = true;
    QPersistentModelIndex m_dropTarget;
};

} // namespace Tessery
