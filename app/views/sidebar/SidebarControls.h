#pragma once

#include "app/data/queries/DocumentQueries.h"
#include "app/data/queries/QueryObserver.h"
#include "app/views/ViewContext.h"

#include <QWidget>

class QMenu;

namespace TessUIExtensions {
class SidebarButton;
}

namespace Tessery {

// The bar at the foot of the sidebar: "Import your shotlist" while the shotlist is
// empty, the "Add Shots" pull-down (add a shot, or open one of the three imports) and
// "Delete Shot", enabled while a shot is shown. It presents nothing itself: it calls
// worker operations, and its imports are the document's set-up buttons.
class SidebarControls : public QWidget {
    Q_OBJECT

public:
    explicit SidebarControls(const ViewContext& context, QWidget* parent = nullptr);
    ~SidebarControls() override;

    QMenu* addMenu() const { return m_addMenu; }
    // How many deliveries of the shotlist's emptiness have arrived (tests wait on it).
    int deliveries() const { return m_empty.deliveries(); }

private:
    void refresh();

    DocumentEdits m_edits;
    QWidget* m_emptyLabel;
    TessUIExtensions::SidebarButton* m_addButton;
    TessUIExtensions::SidebarButton* m_deleteButton;
    QMenu* m_addMenu;
    QueryObserver<ShotlistEmptyQuery> m_empty;
};

} // namespace Tessery
