#pragma once

#include "app/views/ViewContext.h"

#include <QToolBar>

namespace Tessery {

// The document window's toolbar: its items in order, each named by its identifier,
// then the inspector button at the trailing edge. The bar and that button are made at
// once; the items, whose icons cost the first window a turn of their own, when the
// window asks for them.
class DocumentToolbar : public QToolBar {
    Q_OBJECT

public:
    DocumentToolbar(const ViewContext& ctx, QAction* inspectorAction, QWidget* parent = nullptr);

    // Adds the items ahead of the flexible space; once only.
    void addItems();
    bool hasItems() const { return m_itemsAdded; }

protected:
    // The window's colour with the style's two lines beneath, drawn on this thread alone
    // (see ui_kit/ui_extensions/OpaqueFill.h).
    void paintEvent(QPaintEvent* event) override;

private:
    ViewContext m_ctx;
    QAction* m_space = nullptr;
    bool m_itemsAdded = false;
};

} // namespace Tessery
