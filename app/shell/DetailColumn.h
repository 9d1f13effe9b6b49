#pragma once

#include "app/document/ContentViewSelection.h"
#include "app/views/ViewContext.h"

#include <QWidget>

class QVBoxLayout;

namespace Tessery {

// The document window's middle column: the view for the worker's navigation above the
// bottom bar. A new navigation value builds a fresh view; an unchanged one keeps it.
class DetailColumn : public QWidget {
    Q_OBJECT

public:
    DetailColumn(const ViewContext& ctx, QWidget* parent = nullptr);

    QWidget* view() const { return m_view; }
    const ContentViewSelection& selection() const { return m_selection; }

private:
    void followNavigation();

    ViewContext m_ctx;
    ContentViewSelection m_selection;
    QWidget* m_view = nullptr;
    QVBoxLayout* m_layout;
};

} // namespace Tessery
