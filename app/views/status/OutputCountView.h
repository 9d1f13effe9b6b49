#pragma once

#include "app/views/cells/LabelColor.h"
#include "session_core/database/ShotInfo.h"

#include <QStyledItemDelegate>
#include <cstdint>
#include <optional>

namespace Tessery {

// A shot's processed-output count for one output pattern, as the shot table's cell
// shows it: nothing for a shot without capture files; for a dropped shot orange when
// it has outputs and gray when not; otherwise the primary colour when every capture
// file has its output and red when some lack it.
std::optional<LabelColor> outputCountColor(const Keelstone::ShotInfo& file, std::int64_t outputCount);
// The figure in the locale's integer format; empty where outputCountColor() is none.
QString outputCountText(const Keelstone::ShotInfo& file, std::int64_t outputCount);

// The output-count cell of the shot table: the display text drawn in the colour of
// TableRole::labelColor, which follows the palette for primary.
class OutputCountView : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

} // namespace Tessery
