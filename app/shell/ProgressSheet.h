#pragma once

#include "platform/concurrency/ThreadRole.h"

#include <QWidget>
#include <memory>

class QLabel;
class QProgressBar;

namespace Keelstone {
class Progress;
struct ProgressValue;
} // namespace Keelstone

namespace Tessery {

class OperationProgress;

// The progress of the worker's running operation: its description, a bar (busy while
// the total is unknown) and the detail line. It has no buttons; it follows the
// worker's OperationProgress when the operation puts a progress object of its own in place.
class ProgressSheet : public QWidget {
    Q_OBJECT

public:
    ProgressSheet(OperationProgress& progress, QWidget* parent = nullptr);
    ~ProgressSheet() override;

    QProgressBar* bar() const { return m_bar; }

private:
    void follow(std::shared_ptr<Keelstone::Progress> progress) REQUIRES(Platform::mainThread);
    void display(const Keelstone::ProgressValue& value);

    OperationProgress& m_operation;
    std::shared_ptr<Keelstone::Progress> m_progress;
    int m_observer = 0;
    QLabel* m_description;
    QProgressBar* m_bar;
    QLabel* m_detail;
};

} // namespace Tessery
