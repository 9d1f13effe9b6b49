#pragma once

#include "app/views/ViewContext.h"

#include <QSplitter>

class QAction;

namespace Tessery {

class DetailColumn;
class SidebarSectionList;

// The content of a document window: the sidebar, the detail column and the inspector
// column side by side. It owns nothing of the document; its views read the worker's
// state and queries and call the worker. The inspector's column stands from the start;
// what it shows is made in a turn of its own (`addInspectorContent`), or at once when
// anyone asks for the inspector.
class ContentView : public QSplitter {
    Q_OBJECT

public:
    ContentView(const ViewContext& ctx, QWidget* parent = nullptr);

    QWidget* sidebar() const { return m_sidebar; }
    SidebarSectionList* sections() const { return m_sections; }
    DetailColumn* detail() const { return m_detail; }
    // The inspector's column, its content made first if it is still to come.
    QWidget* inspector();
    // Makes what the inspector shows; once only.
    void addInspectorContent();
    bool hasInspectorContent() const { return m_inspectorContent; }

    bool inspectorPresented() const { return m_inspectorPresented; }
    void setInspectorPresented(bool presented);
    // Flips the inspector; its text and tooltip say what it does next.
    QAction* inspectorAction() const { return m_inspectorAction; }

    bool sidebarPresented() const { return m_sidebarPresented; }
    void setSidebarPresented(bool presented);

signals:
    void inspectorPresentedChanged(bool presented);
    void sidebarPresentedChanged(bool presented);

protected:
    QSplitterHandle* createHandle() override;

private:
    ViewContext m_ctx;
    QWidget* buildSidebar(const ViewContext& ctx);
    QWidget* buildInspectorColumn();

    QWidget* m_sidebar = nullptr;
    SidebarSectionList* m_sections = nullptr;
    DetailColumn* m_detail = nullptr;
    QWidget* m_inspector = nullptr;
    QAction* m_inspectorAction = nullptr;
    bool m_inspectorContent = false;
    bool m_inspectorPresented = true;
    bool m_sidebarPresented = true;
};

} // namespace Tessery
