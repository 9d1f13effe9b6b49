#include "ui_kit/ui_extensions/HeaderSection.h"

#include "ui_kit/ui_extensions/ColorMix.h"
#include "ui_kit/ui_extensions/OpaqueFill.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace TessUI {

void drawHeaderSection(const QStyleOptionHeader& option, QPainter& painter) {
    const QPalette::ColorGroup group =
        option.state.testFlag(QStyle::State_Enabled) ? QPalette::Active : QPalette::Disabled;
    const QColor outline = option.palette.color(group, QPalette::Window).darker(140);
    QColor face = option.palette.color(group, QPalette::Button);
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
    fillOpaque(painter, QRect(rect.left(), rect.bottom(), rect.width(), 1), outline);
    fillOpaque(painter, QRect(rect.right(), rect.top(), 1, rect.height()), outline);
}

} // namespace TessUI
