#pragma once

#include "app/views/ViewContext.h"

#include <QSplitter>

class QAction;

namespace Tessery {

class DetailColumn;
class SidebarSectionList;

// The content of a document window: the sidebar, the detail column and the inspector
// column side by side. It owns nothing of the document; its views read the worker's
// state and queries and call the worker.
class ContentView : public QSplitter {
    Q_OBJECT

public:
    ContentView(const ViewContext& ctx, QWidget* parent = nullptr);

    QWidget* sidebar() const { return m_sidebar; }
    SidebarSectionList* sections() const { return m_sections; }
    DetailColumn* detail() const { return m_detail; }
    QWidget* inspector() const { return m_inspector; }

    bool inspectorPresented() const { return m_inspectorPresented; }
    void setInspectorPresented(bool presented);
    // Flips the inspector; its text and tooltip say what it does next.
    QAction* inspectorAction() const { return m_inspectorAction; }

    bool sidebarPresented() const { return m_sidebarPresented; }
    void setSidebarPresented(bool presented);

signals:
    void inspectorPresentedChanged(bool presented);
    void sidebarPresentedChanged(bool presented);

private:
    QWidget* buildSidebar(const ViewContext& ctx);
    QWidget* buildInspector(const ViewContext& ctx);

    QWidget* m_sidebar = nullptr;
    SidebarSectionList* m_sections = nullptr;
    DetailColumn* m_detail = nullptr;
    QWidget* m_inspector = nullptr;
    QAction* m_inspectorAction = nullptr;
    bool m_inspectorPresented = true;
    bool m_sidebarPresented = true;
};

} // namespace Tessery
