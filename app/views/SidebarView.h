#pragma once

#include "app/views/ViewContext.h"

#include <QWidget>

namespace Tessery {

class SidebarControls;
class SidebarShotTree;

// The "Shotlist" section of a document window's sidebar: its header, the shot tree and
// the controls pinned under it.
class SidebarView : public QWidget {
    Q_OBJECT

public:
    explicit SidebarView(const ViewContext& context, QWidget* parent = nullptr);

    SidebarShotTree* tree() const { return m_tree; }
    SidebarControls* controls() const { return m_controls; }

private:
    SidebarShotTree* m_tree;
    SidebarControls* m_controls;
};

} // namespace Tessery
