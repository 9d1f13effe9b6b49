#pragma once

#include "app/data/queries/CaptureFileOutputs.h"
#include "app/data/queries/CaptureFileStatusRefresher.h"
#include "app/data/queries/DefaultSortOrders.h"
#include "app/views/status/OutputStatusView.h"
#include "app/views/tables/KeyedRowModel.h"
#include "app/views/tables/PatternColumns.h"
#include "app/views/tables/TableColumn.h"
#include "session_core/database/CaptureFileStatus.h"
#include "session_core/database/MatchingPattern.h"

#include <map>
#include <optional>
#include <vector>

namespace Tessery {

// The rows of the shot files table: one capture file each, nine fixed columns, then
// one output-status column per output pattern. An output cell shows its appearance
// (OutputStatusView) once the output files of its row have been handed in.
class ShotFilesModel : public KeyedRowModel<Keelstone::CaptureFileStatus, CaptureFileStatusKey> {
public:
    enum Column { filename, colorTag, rating, date, aperture, shutterSpeed, iso, fileSize, metadataSource };
    static constexpr int fixedColumnCount = 9;

    explicit ShotFilesModel(QObject* parent = nullptr);

    // The output patterns, one column each, in this order.
    void setOutputPatterns(const std::vector<Keelstone::MatchingPattern>& patterns);
    // By name alone: the cells find no output file of such a pattern.
    void setOutputPatterns(const std::vector<QString>& names);
    // The output files of the rows in view, as last read.
    void setOutputFiles(CaptureFileOutputs outputs);
    // Whether an output cell shows its output's path beside the symbol.
    void setShowOutputPaths(bool show);
    // The output cell of a row and pattern column; none before its row's outputs are read.
    std::optional<OutputStatusAppearance> outputAppearance(int row, int column) const;
    const std::vector<QString>& outputPatterns() const { return m_patterns.names(); }

    std::vector<TableColumn> columns() const;
    // The comparator a click on the column's header puts first: fixed columns
    // ascending, pattern columns descending.
    CaptureFileStatusComparator sortComparator(int column) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVariant outputCellData(int row, int column, int role) const;
    void outputCellsChanged();

    PatternColumns m_patterns{fixedColumnCount};
    // By name: the ids the output files refer to.
    std::map<QString, Keelstone::MatchingPattern> m_outputPatterns;
    CaptureFileOutputs m_outputs;
    bool m_showOutputPaths = false;
};

} // namespace Tessery
