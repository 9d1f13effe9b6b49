#pragma once

#include "app/document/ContentViewSelection.h"
#include "app/views/ViewContext.h"

#include <QWidget>

class QVBoxLayout;

namespace Tessery {

// The document window's middle column: the view for the worker's navigation above the
// bottom bar. A new navigation value builds a fresh view; an unchanged one keeps it.
// It passes on the shot files view's subtitle, the shown shot's name. The column stands
// empty until its view is first asked for, which makes the view for the navigation then.
class DetailColumn : public QWidget {
    Q_OBJECT

public:
    DetailColumn(const ViewContext& ctx, QWidget* parent = nullptr);

    // The view, made first if it is still to come.
    QWidget* view();
    bool hasView() const { return m_view != nullptr; }
    const ContentViewSelection& selection() const { return m_selection; }
    // The window's subtitle: the name of the shot shown, empty for every other view.
    const QString& subtitle() const { return m_subtitle; }

signals:
    void subtitleChanged(const QString& subtitle);

private:
    void followNavigation();
    void followSubtitle();
    void setSubtitle(const QString& subtitle);

    ViewContext m_ctx;
    ContentViewSelection m_selection;
    QWidget* m_view = nullptr;
    QVBoxLayout* m_layout;
    QString m_subtitle;
};

} // namespace Tessery
