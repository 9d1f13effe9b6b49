#pragma once

#include "app/document/ContentViewSelection.h"
#include "app/views/ViewContext.h"
#include "platform/sql/DatabaseCancellable.h"

#include <QListWidget>

namespace Tessery {

class SidebarBadgeDelegate;

// The four fixed rows at the top of a document window's sidebar. The selected row is
// the worker's navigation; choosing a row sets it, and a shot selected elsewhere leaves
// none of these rows selected. "Unassigned Files" and "Missing Output" carry their
// counts as badges, prominent while "showFileCountBadges" is on.
class SidebarSectionList : public QListWidget {
    Q_OBJECT

public:
    SidebarSectionList(const ViewContext& ctx, QWidget* parent = nullptr);

    // The row that selects `kind`, or nullptr.
    QListWidgetItem* rowFor(ContentViewSelection::Kind kind) const;
    bool badgesProminent() const;

protected:
    // The shown row stays selected: Ctrl+click on it deselects nothing.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void followNavigation();
    void setBadge(ContentViewSelection::Kind kind, std::int64_t count);
    void followBadgeSetting();

    ViewContext m_ctx;
    SidebarBadgeDelegate* m_delegate;
    Platform::Sql::DatabaseCancellable m_unassignedCount;
    Platform::Sql::DatabaseCancellable m_missingOutputCount;
};

} // namespace Tessery
