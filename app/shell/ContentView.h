#pragma once

#include "app/views/ViewContext.h"

#include <QSplitter>

class QAction;

namespace Tessery {

class DetailColumn;
class SidebarSectionList;

// The content of a document window: the sidebar, the detail column and the inspector
// column side by side. It owns nothing of the document; its views read the worker's
// state and queries and call the worker. The three columns stand from the start; what
// each shows is a piece made in a turn of its own (`makeNextPiece`: the sidebar's rows
// and shots, the detail column's view, the inspector), or at once when anyone asks for
// the column it fills.
class ContentView : public QSplitter {
    Q_OBJECT

public:
    ContentView(const ViewContext& ctx, QWidget* parent = nullptr);

    // The sidebar's column, its content made first if it is still to come.
    QWidget* sidebar();
    SidebarSectionList* sections();
    // The detail column, which makes its view at once when asked for it.
    DetailColumn* detail() const { return m_detail; }
    // The inspector's column, its content made first if it is still to come.
    QWidget* inspector();
    // Makes the next piece still to come; false when there was none.
    bool makeNextPiece();
    // Every column shows what it is made for.
    bool isWhole() const;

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
    QWidget* buildColumn(const char* name, int minimumWidth);
    // Each makes its column's content, once only.
    void addSidebarContent();
    void addInspectorContent();

    ViewContext m_ctx;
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
