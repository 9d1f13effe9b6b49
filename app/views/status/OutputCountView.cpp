/*
 * Chooses the colour and text of a shot's output count, and provides a delegate that recolours the
 * cell's text from the model's labelColor role.
 */
#include "app/views/status/OutputCountView.h"

#include "app/data/formatting/NumberFormat.h"
#include "app/views/cells/TableRoles.h"

namespace Tessery {

std::optional<LabelColor> outputCountColor(const Keelstone::ShotInfo& file, std::int64_t outputCount) {
    if (file.captureFileCount == 0) {
        return std::nullopt;
    }
    if (file.shot.dropped()) {
        // For a dropped shot, any output at all is orange.
        return outputCount != 0 ? LabelColor::orange : LabelColor::gray;
    }
    // With 3 capture files, 3 outputs give primary; 2 outputs give red, and so do 4.
    return outputCount == file.captureFileCount ? LabelColor::primary : LabelColor::red;
}

QString outputCountText(const Keelstone::ShotInfo& file, std::int64_t outputCount) {
    return outputCountColor(file, outputCount) ? formatCount(outputCount) : QString();
}

void OutputCountView::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QStyledItemDelegate::initStyleOption(option, index);
    const QVariant color = index.data(TableRole::labelColor);
    // A cell without a colour keeps the style's own text colour.
    if (!color.isValid()) {
        return;
    }
    const auto role = static_cast<LabelColor>(color.toInt());
    // Primary is the table's own text colour, as it is.
    if (role != LabelColor::primary && role != LabelColor::inherited) {
        option->palette.setColor(QPalette::Text, labelColor(role, option->palette));
    }
}

} // namespace Tessery
