/*
 * Declares the unassigned files model together with the key functor that KeyedRowModel uses to
 * identify its CaptureFileInfo rows.
 */
#pragma once

#include "app/data/queries/CaptureFileInfo.h"
#include "app/views/tables/KeyedRowModel.h"
#include "app/views/tables/TableColumn.h"

#include <vector>

namespace Tessery {

// Keys a row by its database id. A row without an id keys as 0, so all such rows share one key.
struct CaptureFileInfoKey {
    std::int64_t operator()(const CaptureFileInfo& row) const { return row.id().value_or(0); }
};

// The rows of the unassigned files table: file name, its folder, colour tag, rating.
class UnassignedFilesModel : public KeyedRowModel<CaptureFileInfo, CaptureFileInfoKey> {
public:
    // The order must match columns() and the count of four in columnCount.
    enum Column { filename, parentFolder, colorTag, rating };

    using KeyedRowModel::KeyedRowModel;

    static std::vector<TableColumn> columns();

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
};

} // namespace Tessery
