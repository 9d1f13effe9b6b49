#pragma once

#include "app/data/CaptureFileStatusRefresher.h"
#include "app/data/DefaultSortOrders.h"
#include "app/views/KeyedRowModel.h"
#include "app/views/PatternColumns.h"
#include "app/views/TableColumn.h"
#include "session_core/database/CaptureFileStatus.h"

#include <optional>
#include <vector>

namespace Tessery {

// The rows of the shot files table: one capture file each, nine fixed columns, then
// one output-status column per output pattern.
class ShotFilesModel : public KeyedRowModel<Keelstone::CaptureFileStatus, CaptureFileStatusKey> {
public:
    enum Column { filename, colorTag, rating, date, aperture, shutterSpeed, iso, fileSize, metadataSource };
    static constexpr int fixedColumnCount = 9;

    explicit ShotFilesModel(QObject* parent = nullptr);

    // The output patterns' names, one column each, in this order.
    void setOutputPatterns(const std::vector<QString>& names);
    const std::vector<QString>& outputPatterns() const { return m_patterns.names(); }

    std::vector<TableColumn> columns() const;
    // The comparator a click on the column's header puts first: fixed columns
    // ascending, pattern columns descending.
    CaptureFileStatusComparator sortComparator(int column) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    PatternColumns m_patterns{fixedColumnCount};
};

} // namespace Tessery
