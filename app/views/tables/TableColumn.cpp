/*
 * Answers horizontal header requests for any table from its TableColumn list: the title, the
 * customisation identifier and the title's alignment.
 */
#include "app/views/tables/TableColumn.h"

#include "app/views/cells/TableRoles.h"

namespace Tessery {

QVariant columnHeaderData(const std::vector<TableColumn>& columns, int section, int role) {
    // A section outside the list gives no data for any role.
    if (section < 0 || section >= static_cast<int>(columns.size())) {
        return {};
    }
    const TableColumn& column = columns[static_cast<std::size_t>(section)];
    switch (role) {
    case Qt::DisplayRole:
        return column.title;
    case TableRole::columnIdentifier:
        return column.identifier;
    // Only an exact numeric or centred alignment is kept. Any other, such as
    // AlignHCenter|AlignTop, gives a leading, vertically centred title.
    case Qt::TextAlignmentRole:
        // Titles line up with their cells, except that text cells keep the title leading.
        return static_cast<int>(column.alignment == TableColumn::numeric ||
                                        column.alignment == TableColumn::centred
                                    ? column.alignment
                                    : Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

} // namespace Tessery
