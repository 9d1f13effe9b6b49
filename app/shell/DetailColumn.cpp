/*
 * Hosts the detail view chosen by the worker's navigation, above a divider and the bottom bar, all
 * built on the first view() call. After that, navigation changes swap only the view. The column
 * re-emits the shot files view's subtitle as its own, empty for other views.
 */
#include "app/shell/DetailColumn.h"

#include "app/document/worker/SessionWorker.h"
#include "app/shell/ViewFactory.h"
#include "app/views/tables/ShotFilesView.h"

#include <QFrame>
#include <QVBoxLayout>

namespace Tessery {

// Only the navigation is recorded here; no child widgets exist until view() is called.
DetailColumn::DetailColumn(const ViewContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_selection(ctx.edits().status()->navigation())
    , m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("detail_column"));
    setMinimumWidth(400);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

QWidget* DetailColumn::view() {
    if (m_view != nullptr) {
        return m_view;
    }
    // The navigation of now: it may have changed since the column was made.
    m_selection = m_ctx.edits().status()->navigation();
    m_view = makeDetailView(m_selection, m_ctx, this);
    m_layout->addWidget(m_view, 1);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    m_layout->addWidget(divider);
    m_layout->addWidget(makeBottomBar(m_ctx, this));
    // Connected only after the first view exists, and only once, because later view() calls return
    // early.
    connect(m_ctx.edits().status(), &SessionStatus::navigationChanged, this, &DetailColumn::followNavigation);
    followSubtitle();
    return m_view;
}

void DetailColumn::followNavigation() {
    const ContentViewSelection selection = m_ctx.edits().status()->navigation();
    // An equal selection keeps the current view, so repeated navigation signals rebuild nothing.
    if (selection == m_selection) {
        return;
    }
    m_selection = selection;
    QWidget* fresh = makeDetailView(m_selection, m_ctx, this);
    // replaceWidget keeps the new view at index 0, above the divider. Deleting the old view also
    // ends its subtitle connection.
    m_layout->replaceWidget(m_view, fresh);
    delete m_view;
    m_view = fresh;
    followSubtitle();
}

void DetailColumn::followSubtitle() {
    if (auto* files = qobject_cast<ShotFilesView*>(m_view)) {
        connect(files, &ShotFilesView::subtitleChanged, this, &DetailColumn::setSubtitle);
        setSubtitle(files->subtitle());
    } else {
        setSubtitle(QString());
    }
}

void DetailColumn::setSubtitle(const QString& subtitle) {
    // Emits only on change, so switching between two non-file views sends nothing.
    if (subtitle != m_subtitle) {
        m_subtitle = subtitle;
        emit subtitleChanged(m_subtitle);
    }
}

} // namespace Tessery
