/*
 * Paints sidebar rows with a right-aligned badge text read from BadgeRole, either as plain text
 * or, when m_prominent is set, inside a filled rounded capsule. Rows without a badge paint as
 * usual. sizeHint raises the height of every row so that the capsule fits.
 */
#include "app/shell/SidebarBadgeDelegate.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace Tessery {

namespace {

constexpr int badgeMargin = 8;
constexpr int badgePadding = 6;

} // namespace

void SidebarBadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    const QString badge = index.data(BadgeRole).toString();
    if (badge.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const int badgeWidth = option.fontMetrics.horizontalAdvance(badge) + 2 * badgePadding;
    QStyleOptionViewItem background = option;
    // The first pass paints only the row's background and selection, with the text and the icon
    // removed.
    background.text.clear();
    background.icon = QIcon();
    QStyledItemDelegate::paint(painter, background, index);
    // The label stops where the badge begins, so a long label elides instead of running under it.
    QStyleOptionViewItem label = option;
    label.rect.setRight(option.rect.right() - badgeWidth - badgeMargin);
    QStyledItemDelegate::paint(painter, label, index);

    const int height = option.fontMetrics.height() + 2;
    // The capsule ends badgeMargin from the row's right edge and is centred vertically; a badge
    // text 30 pixels wide gives a capsule 42 pixels wide.
    const QRect capsule(option.rect.right() - badgeMargin - badgeWidth + 1,
                        option.rect.center().y() - height / 2, badgeWidth, height);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette& palette = option.palette;
    if (m_prominent) {
        QPainterPath path;
        // A radius of half the height rounds the capsule's ends into semicircles.
        path.addRoundedRect(capsule, height / 2.0, height / 2.0);
        painter->fillPath(path, selected ? palette.color(QPalette::HighlightedText).darker(130)
                                         : palette.color(QPalette::Mid));
        painter->setPen(palette.color(QPalette::BrightText));
    } else {
        painter->setPen(selected ? palette.color(QPalette::HighlightedText)
                                 : palette.color(QPalette::PlaceholderText));
    }
    painter->drawText(capsule, Qt::AlignCenter, badge);
    painter->restore();
}

QSize SidebarBadgeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Each row is at least the font height plus 10, which leaves room for the capsule, whose
    // height is the font height plus 2.
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + 10));
    return size;
}

} // namespace Tessery
