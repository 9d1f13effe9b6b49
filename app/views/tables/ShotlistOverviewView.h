#pragma once

#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/data/queries/ShotInfoQuery.h"
#include "app/views/ViewContext.h"
#include "app/views/tables/HeaderSort.h"
#include "app/views/tables/ShotlistOverviewModel.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <set>

class QMenu;

namespace Tessery {

class ColumnCustomization;
class RecordTableView;
class OutputCountView;
class ShotStatusDelegate;
class TableFooter;

// The table of all shots with their file counts, sizes, rated and tagged shares and
// one output count per output pattern. Sorted by the database as the header says; set
// list, name and nickname are edited in place; Escape clears the selection; the footer
// counts the shots.
class ShotlistOverviewView : public QWidget {
    Q_OBJECT

public:
    static inline const QString columnSettingsKey = QStringLiteral("ShotlistOverviewTableConfig");

    using Commit = ShotlistOverviewModel::Commit;
    // Builds the context menu of the shots `ids` (the selection when the click lies on a
    // selected row, else the clicked row) opened on the row `clickedID` (none on empty
    // space); null: no menu.
    using MenuFactory = std::function<QMenu*(const std::set<std::int64_t>& ids,
                                             std::optional<std::int64_t> clickedID, QWidget* parent)>;

    explicit ShotlistOverviewView(const ViewContext& context, QWidget* parent = nullptr);
    ~ShotlistOverviewView() override;

    // Replaces how an edited cell is stored. The default commits like the inspector's
    // fields: one write of the column, an undo step with the window's undo history (the
    // row's stored text is the value it restores) and an alert when the save fails.
    void setCommit(Commit commit);
    void setMenuFactory(MenuFactory factory) { m_menuFactory = std::move(factory); }

    RecordTableView* table() const { return m_table; }
    ShotlistOverviewModel* model() const { return m_model; }
    const ShotInfoQuery& shotsQuery() const { return *m_shots.query(); }
    QString footerText() const;
    void sortByColumn(int column);

private:
    void updateSortIndicator();
    void setShowStatusText(bool showText);

    ViewContext m_context;
    ShotlistOverviewModel* m_model;
    RecordTableView* m_table;
    TableFooter* m_footer;
    ShotStatusDelegate* m_statusDelegate;
    OutputCountView* m_countDelegate = nullptr;
    HeaderSorting<ShotlistOverviewModel> m_sorting;
    ColumnCustomization* m_customization;
    MenuFactory m_menuFactory;
    QueryObserver<MatchingPatternQuery> m_patterns;
    QueryObserver<ShotInfoQuery> m_shots;
};

} // namespace Tessery
