/*
 * Paints a header section's background from flat opaque fills and measures the room a section's
 * title needs. drawHeaderSection chooses a face colour from the option's state, then fills the
 * face, a light top line, and outlines along the bottom and right edges. headerSectionWidth fills
 * a header style option from the model's header data for one section and asks the header's style
 * for the section size.
 */
#include "ui_kit/ui_extensions/HeaderSection.h"

#include "ui_kit/ui_extensions/ColorMix.h"
#include "ui_kit/ui_extensions/OpaqueFill.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace TessUI {

void drawHeaderSection(const QStyleOptionHeader& option, QPainter& painter) {
    // A disabled header takes every colour from the Disabled group.
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
    const QColor outline = option.palette.color(group, QPalette::Window).darker(140);
    QColor face = option.palette.color(group, QPalette::Button);
    // Only a QStyleOptionHeaderV2 carries the drag-target flag; a plain option casts to null and
    // falls through to the pressed check.
    const auto* withTarget = qstyleoption_cast<const QStyleOptionHeaderV2*>(&option);
    if (withTarget != nullptr && withTarget->isSectionDragTarget) {
        face = mixed(option.palette.color(group, QPalette::Highlight), face, 0.4);
    } else if (option.state.testFlag(QStyle::State_Sunken)) {
        face = face.darker(110);
    }
    const QRect& rect = option.rect;
    fillOpaque(painter, rect, face);
    // Fusion's faint light line along the top, and the outline between sections and
    // beneath them.
    fillOpaque(painter, QRect(rect.left(), rect.top(), rect.width(), 1), mixed(Qt::white, face, 0.12));
    // QRect's bottom() and right() are the last pixel row and column inside the rect, so for y 0
    // and height 24 the outline is row 23.
    fillOpaque(painter, QRect(rect.left(), rect.bottom(), rect.width(), 1), outline);
    fillOpaque(painter, QRect(rect.right(), rect.top(), 1, rect.height()), outline);
}

int headerSectionWidth(const QHeaderView& header, int logical) {
    const QAbstractItemModel* model = header.model();
    // Without a model there are no titles to measure.
    if (model == nullptr) {
        return 0;
    }
    const Qt::Orientation orientation = header.orientation();
    QStyleOptionHeader option;
    option.initFrom(&header);
    option.orientation = orientation;
    if (orientation == Qt::Horizontal) {
        option.state |= QStyle::State_Horizontal;
    }
    option.section = logical;
    option.text = model->headerData(logical, orientation, Qt::DisplayRole).toString();
    const QVariant icon = model->headerData(logical, orientation, Qt::DecorationRole);
    option.icon = qvariant_cast<QIcon>(icon);
    const QVariant font = model->headerData(logical, orientation, Qt::FontRole);
    // A font from the model's FontRole wins over the header's own.
    QFont shown = font.canConvert<QFont>() ? qvariant_cast<QFont>(font) : header.font();
    // Room for the title drawn bold, as a highlighted section draws it.
    shown.setBold(true);
    option.fontMetrics = QFontMetrics(shown);
    // Any value other than None makes the style reserve the arrow's room.
    option.sortIndicator = QStyleOptionHeader::SortDown;
    const QSize size = header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header);
    // A vertical header measures along its height.
    return orientation == Qt::Horizontal ? size.width() : size.height();
}

} // namespace TessUI
