#pragma once

#include "app/data/editing/EditedText.h"
#include "app/data/queries/DefaultSortOrders.h"
#include "app/data/queries/ShotInfoRefresher.h"
#include "app/views/tables/KeyedRowModel.h"
#include "app/views/tables/PatternColumns.h"
#include "app/views/tables/TableColumn.h"
#include "session_core/database/ShotInfo.h"

#include <functional>
#include <vector>

namespace Tessery {

// The rows of the shotlist overview: one shot each, eleven fixed columns, then one
// output-count column per output pattern. The set list, name and nickname cells are
// editable; an edit goes to the commit handler, and the row shows the stored value
// until the refetch brings the new one.
class ShotlistOverviewModel : public KeyedRowModel<Keelstone::ShotInfo, ShotInfoKey> {
public:
    enum Column {
        status,
        shot,
        setList,
        shotName,
        nickname,
        rawFileCount,
        rawFileSize,
        ratedCount,
        ratedPercent,
        taggedCount,
        taggedPercent,
    };
    static constexpr int fixedColumnCount = 11;

    // Stores `text` into `field` of the row's `shot`, as the row holds it now; `shown` is
    // the text the row showed before the edit.
    using Commit = std::function<void(const Keelstone::Shot& shot, EditedText field, const QString& shown,
                                      const QString& text)>;

    explicit ShotlistOverviewModel(QObject* parent = nullptr);

    void setOutputPatterns(const std::vector<QString>& names);
    const std::vector<QString>& outputPatterns() const { return m_patterns.names(); }
    void setCommit(Commit commit) { m_commit = std::move(commit); }
    // Aligns the status column on its leading edge while the names are shown.
    void setShowStatusText(bool showText);

    std::vector<TableColumn> columns() const;
    ShotInfoComparator sortComparator(int column) const;

    // A share of a shot's files as the percentage cells write it, in the locale's
    // percent format; a shot without files has a share of 0 ("0.0%").
    static float share(std::int64_t part, std::int64_t whole);
    static QString percentText(float share);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    QVariant displayData(const Keelstone::ShotInfo& info, int column) const;
    // The row's count of the pattern of `column`; 0 when it has none.
    std::int64_t outputCount(const Keelstone::ShotInfo& info, int column) const;

    PatternColumns m_patterns{fixedColumnCount};
    Commit m_commit;
    bool m_showStatusText = false;
};

} // namespace Tessery
