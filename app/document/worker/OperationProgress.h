#pragma once

#include "app/document/worker/WorkerSide.h"
#include "session_core/indexing/Progress.h"

#include <QObject>
#include <atomic>
#include <memory>

namespace Tessery {

// The progress of the worker's running operation: replaced by the operation's task as
// each step starts, read by the sheet on main. A change is announced on the thread the
// room lives on (the worker's). Any thread.
class OperationProgress : public QObject {
    Q_OBJECT

public:
    OperationProgress();

    std::shared_ptr<Keelstone::Progress> progress() const;
    // Announces unless `progress` is the object already held.
    void setProgress(std::shared_ptr<Keelstone::Progress> progress);
    // For a step of a long operation that reports on a progress object of its own:
    // puts `stepProgress` in the worker's place as the step starts, so the sheet names
    // the step that runs, then runs `step` with it in-out and announces again only if
    // the step left another object there.
    template <typename F>
    auto withProgress(const std::shared_ptr<Keelstone::Progress>& stepProgress, F&& step) {
        setProgress(stepProgress);
        std::shared_ptr<Keelstone::Progress> current = stepProgress;
        struct Store {
            OperationProgress* room;
            std::shared_ptr<Keelstone::Progress>& current;
            ~Store() { room->setProgress(current); }
        } store{this, current};
        return step(current);
    }

signals:
    void progressChanged();

private:
    std::atomic<std::shared_ptr<Keelstone::Progress>> m_progress;
};

} // namespace Tessery
