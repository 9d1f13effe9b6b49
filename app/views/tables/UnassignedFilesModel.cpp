/*
 * Serves the unassigned files table from CaptureFileInfo rows in four fixed columns. The record id
 * is offered for any column, and the parent folder is handled here. Every other cell goes to the
 * shared capture-file cell code, which learns from sharedColumns which column numbers hold the
 * file name, colour tag and rating.
 */
#include "app/views/tables/UnassignedFilesModel.h"

#include "app/views/cells/CaptureFileCells.h"
#include "app/views/cells/TableRoles.h"

namespace Tessery {

namespace Cells = CaptureFileCells;

namespace {

// The column numbers go in the order filename, colorTag, rating. parentFolder is left out because
// data handles it itself.
constexpr Cells::SharedColumns sharedColumns{UnassignedFilesModel::filename, UnassignedFilesModel::colorTag,
                                             UnassignedFilesModel::rating};

} // namespace

std::vector<TableColumn> UnassignedFilesModel::columns() {
    // Colour tag and rating are fixed-width and centred, at 60 and 75 pixels. All four columns
    // start shown.
    return {
        {QStringLiteral("Filename"), QStringLiteral("filename"), 100, 300},
        {QStringLiteral("Parent Folder"), QStringLiteral("parent_folder"), 100, 150},
        {QStringLiteral("Color Tag"), QStringLiteral("color_tag"), 60, 60, true, TableColumn::centred},
        {QStringLiteral("Rating"), QStringLiteral("rating"), 75, 75, true, TableColumn::centred},
    };
}

int UnassignedFilesModel::columnCount(const QModelIndex& parent) const {
    // Four matches both the Column enum and columns().
    return parent.isValid() ? 0 : 4;
}

QVariant UnassignedFilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Keelstone::CaptureFile& file = row(index.row()).captureFile;
    // The record id is answered for every column, before the column is checked.
    if (role == TableRole::recordID) {
        return QVariant::fromValue<qlonglong>(key(row(index.row())));
    }
    if (index.column() == parentFolder && role == Qt::DisplayRole) {
        return Cells::parentFolder(file);
    }
    if (index.column() == parentFolder && role == Qt::FontRole) {
        return Cells::monospacedFont();
    }
    // Roles of parentFolder other than display and font, and every role of the other columns, go
    // to sharedCellData.
    return Cells::sharedCellData(file, index.column(), sharedColumns, role);
}

QVariant UnassignedFilesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // columns() builds a new vector on each call.
    return columnHeaderData(columns(), section, role);
}

} // namespace Tessery
