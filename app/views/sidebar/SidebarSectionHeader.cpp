/*
 * Builds a section header label: bold, at 85 percent of its default point size, in the placeholder
 * colour set through its own palette, with margins of 10, 8, 8 and 4 pixels around the text.
 */
#include "app/views/sidebar/SidebarSectionHeader.h"

#include <QLabel>

namespace Tessery {

QLabel* makeSidebarSectionHeader(const QString& title, QWidget* parent) {
    auto* header = new QLabel(title, parent);
    header->setObjectName(QStringLiteral("sidebarSectionHeader"));
    QFont font = header->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 0.85);
    header->setFont(font);
    QPalette palette = header->palette();
    // WindowText is the palette role a QLabel draws its text in.
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    header->setPalette(palette);
    header->setContentsMargins(10, 8, 8, 4);
    return header;
}

} // namespace Tessery
