#pragma once

#include <Qt>

namespace Tessery {

// The item-data roles through which the table models hand the delegates what they
// paint, beside Qt's own display, tool-tip, font and alignment roles.
namespace TableRole {
enum : int {
    // The column's customisation identifier (header data, horizontal).
    columnIdentifier = Qt::UserRole + 1,
    // The row's record id (std::int64_t as qlonglong).
    recordID,
    // Keelstone::ColorTag as int.
    colorTag,
    // The star rating, 0 to 5.
    starRating,
    // A status cell's StatusSymbol as int (OutputStatusView.h); none: nothing to draw.
    statusSymbol,
    // The LabelColor, as int, of a status cell's symbol or a count cell's figure.
    labelColor,
    // Keelstone::ShotStatus raw value as int.
    shotStatus,
};
} // namespace TableRole

} // namespace Tessery
