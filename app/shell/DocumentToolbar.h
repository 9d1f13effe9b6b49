#pragma once

#include "app/views/ViewContext.h"

#include <QToolBar>

namespace Tessery {

// The document window's toolbar: its items in order, each named by its identifier,
// then the inspector button at the trailing edge.
class DocumentToolbar : public QToolBar {
    Q_OBJECT

public:
    DocumentToolbar(const ViewContext& ctx, QAction* inspectorAction, QWidget* parent = nullptr);

protected:
    // The window's colour with the style's two lines beneath, drawn on this thread alone
    // (see ui_kit/ui_extensions/OpaqueFill.h).
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Tessery
