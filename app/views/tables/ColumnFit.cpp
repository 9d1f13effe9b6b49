#include "app/views/tables/ColumnFit.h"

#include "app/views/tables/ColumnCustomization.h"

#include <QEvent>
#include <QHeaderView>
#include <QTableView>
#include <QTimer>

namespace Tessery {

ColumnFit::ColumnFit(QTableView* table, ColumnCustomization* customization)
    : QObject(table)
    , m_table(table)
    , m_viewport(table->viewport())
    , m_customization(customization) {
    m_viewport->installEventFilter(this);
    // Output columns arrive with a delivery, after the customisation has laid them out.
    connect(table->horizontalHeader(), &QHeaderView::sectionCountChanged, this,
            [this] { QTimer::singleShot(0, this, &ColumnFit::fit); });
}

bool ColumnFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_viewport && event->type() == QEvent::Resize) {
        fit();
    }
    return QObject::eventFilter(watched, event);
}

void ColumnFit::fit() {
    // A view not shown yet has no width of its own to fit into.
    if (m_table->isVisible()) {
        m_customization->fitInto(m_viewport->width());
    }
}

} // namespace Tessery
