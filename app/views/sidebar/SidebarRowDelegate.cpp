/*
 * Paints each sidebar row as the style's standard item with two additions: a rounded highlight
 * behind the current drop target, and a pill-shaped count badge at the right edge of shot rows.
 * The badge's rectangle is worked out first, so the title can be elided to stop one margin short
 * of it while the style still draws the selection across the whole row. sizeHint only puts a floor
 * under the row height.
 */
#include "app/views/sidebar/SidebarRowDelegate.h"

#include "app/views/sidebar/SidebarTreeModel.h"
#include "ui_kit/arborlin/NestedDisclosureGroupModel.h"

#include <QApplication>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

namespace Tessery {

namespace {

constexpr int badgePadding = 6;
constexpr int badgeMargin = 6;

// A font sized in pixels reports a point size of -1, so it gets a fixed 9-point badge font rather
// than 85 percent of the base.
QFont badgeFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 0.85 : 9);
    return font;
}

} // namespace

SidebarRowDelegate::SidebarRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

QString SidebarRowDelegate::badgeText(const QModelIndex& index) const {
    // Group rows never show a badge, and no row does while badges are hidden.
    if (!m_showBadges || index.data(Arborlin::NestedDisclosureGroupModel::IsGroupRole).toBool()) {
        return {};
    }
    const qint64 count = index.data(SidebarTreeModel::FileCountRole).toLongLong();
    // A count of zero or a missing one shows nothing; others use the current locale's grouping,
    // e.g. 1234 as "1,234" in English.
    return count > 0 ? QLocale().toString(count) : QString();
}

void SidebarRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QPalette& palette = option.palette;
    // The persistent index stays on its row while the model changes and turns invalid once the row
    // goes, so a stale target highlights nothing.
    if (m_dropTarget.isValid() && m_dropTarget == index) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // Inset by one pixel on every side, with 5-pixel corner radii.
        path.addRoundedRect(QRectF(option.rect).adjusted(1, 1, -1, -1), 5, 5);
        painter->fillPath(path, palette.color(QPalette::Active, QPalette::Highlight));
        painter->restore();
        // The title switches to the highlighted text colour so it stays legible on the fill; the
        // style draws with item's palette.
        item.palette.setColor(QPalette::Text, palette.color(QPalette::HighlightedText));
    }
    const QString badge = badgeText(index);
    QRect badgeRect;
    if (!badge.isEmpty()) {
        const QFontMetrics metrics(badgeFont(option.font));
        // At least four pixels wider than the line height, so a one-digit count reads as a near
        // circle: a height of 14 gives a width of at least 18.
        const int width = std::max(metrics.horizontalAdvance(badge) + 2 * badgePadding, metrics.height() + 4);
        const int height = metrics.height() + 2;
        // QRect::right() is left + width - 1, hence the +1: the badge ends badgeMargin pixels
        // inside the row's right edge and is centred vertically.
        badgeRect = QRect(option.rect.right() - badgeMargin - width + 1,
                          option.rect.top() + (option.rect.height() - height) / 2, width, height);
    }
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!badge.isEmpty()) {
        // The row keeps its full width (the selection runs under the badge); only the
        // title gives way to the badge.
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
        const int available = badgeRect.left() - badgeMargin - text.left();
        // For example, with the badge starting at 200 and the text at 40, the title is cut with an
        // ellipsis to 154 pixels; a negative room is clamped to zero.
        item.text = QFontMetrics(item.font).elidedText(item.text, Qt::ElideRight, std::max(available, 0));
    }
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
    if (!badge.isEmpty()) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        QColor fill = palette.color(QPalette::Text);
        // The fill is the text colour made translucent, stronger on a selected row.
        fill.setAlphaF(selected ? 0.25 : 0.14);
        QPainterPath path;
        // Corner radii of half the height give fully round ends.
        path.addRoundedRect(QRectF(badgeRect), badgeRect.height() / 2.0, badgeRect.height() / 2.0);
        painter->fillPath(path, fill);
        painter->setFont(badgeFont(option.font));
        painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(badgeRect, Qt::AlignCenter, badge);
        painter->restore();
    }
}

QSize SidebarRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // At least the font height plus 8 pixels, whatever the style reports.
    size.setHeight(std::max(size.height(), QFontMetrics(option.font).height() + 8));
    return size;
}

} // namespace Tessery
