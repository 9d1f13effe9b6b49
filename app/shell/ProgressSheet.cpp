/*
 * Displays the progress of the worker's current operation and attaches again whenever
 * OperationProgress reports that its progress object changed. follow moves the single observer
 * registration from the old Keelstone::Progress to the new one and paints the new object's current
 * value at once. display then maps each value onto the description, the bar and the detail line.
 * The destructor removes the observer so that the progress object does not call into a destroyed
 * sheet.
 */
#include "app/shell/ProgressSheet.h"

#include "app/document/worker/OperationProgress.h"
#include "session_core/indexing/Progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

namespace Tessery {

ProgressSheet::ProgressSheet(OperationProgress& progress, QWidget* parent)
    : QWidget(parent)
    , m_operation(progress)
    , m_description(new QLabel(this))
    , m_bar(new QProgressBar(this))
    , m_detail(new QLabel(this)) {
    setObjectName(QStringLiteral("progress_sheet_content"));
    setMinimumWidth(360);
    m_description->setObjectName(QStringLiteral("progress_description"));
    m_bar->setObjectName(QStringLiteral("progress_bar"));
    m_bar->setTextVisible(false);
    m_detail->setObjectName(QStringLiteral("progress_detail"));
    m_detail->setForegroundRole(QPalette::PlaceholderText);
    m_detail->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(m_description);
    layout->addWidget(m_bar);
    layout->addWidget(m_detail);
    follow(m_operation.progress());
    connect(&m_operation, &OperationProgress::progressChanged, this, [this] {
        Platform::assertMainThread();
        follow(m_operation.progress());
    });
}

ProgressSheet::~ProgressSheet() {
    if (m_progress) {
        m_progress->removeObserver(m_observer);
    }
}

void ProgressSheet::follow(std::shared_ptr<Keelstone::Progress> progress) {
    // The same object reported again keeps its observer instead of registering a second one.
    if (progress == m_progress) {
        return;
    }
    if (m_progress) {
        m_progress->removeObserver(m_observer);
    }
    m_progress = std::move(progress);
    // With no progress object, the widgets keep the last value they showed.
    if (!m_progress) {
        return;
    }
    m_observer = m_progress->addObserver([this](const Keelstone::ProgressValue& value) { display(value); });
    display(m_progress->value());
}

void ProgressSheet::display(const Keelstone::ProgressValue& value) {
    m_description->setText(value.description.isEmpty() ? QStringLiteral("Working…") : value.description);
    if (value.isIndeterminate()) {
        m_bar->setRange(0, 0);
    } else {
        // QProgressBar counts in int; scale very large totals down together.
        const std::int64_t scale = std::max<std::int64_t>(1, value.totalUnitCount / 1'000'000);
        // For example, 5,000,000,000 units give a scale of 5000, so the bar runs 0..1,000,000;
        // totals up to 1,999,999 keep a scale of 1.
        m_bar->setRange(0, static_cast<int>(value.totalUnitCount / scale));
        // The completed count is capped at the total, so the bar never runs past full.
        m_bar->setValue(static_cast<int>(std::min(value.completedUnitCount, value.totalUnitCount) / scale));
    }
    m_detail->setText(value.additionalDescription);
    m_detail->setVisible(!value.additionalDescription.isEmpty());
}

} // namespace Tessery
