/*
 * Shows a pane's title as centred, wrapped text in the placeholder colour; setTitle keeps the
 * stored title and the label's text in step.
 */
#include "app/shell/PlaceholderView.h"

#include <QLabel>
#include <QVBoxLayout>

namespace Tessery {

PlaceholderView::PlaceholderView(const QString& objectName, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_label(new QLabel(title, this)) {
    setObjectName(objectName);
    // The label's name is built from the pane's, so "shots" gives "shots_title" and the label can
    // be found by name.
    m_label->setObjectName(objectName + QStringLiteral("_title"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setForegroundRole(QPalette::PlaceholderText);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
}

void PlaceholderView::setTitle(const QString& title) {
    m_title = title;
    m_label->setText(title);
}

} // namespace Tessery
