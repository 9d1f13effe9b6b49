#pragma once

#include "app/document/ContentViewSelection.h"
#include "app/document/WorkerSide.h"
#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/ThreadRole.h"

#include <QObject>

namespace Tessery {

// The state of the document's window the worker keeps: what it shows, which sheet it
// presents and whether an operation is running. Each property
// announces a change with its signal, and only a write that changes the value announces;
// every signal is emitted on the thread the state lives on (the worker's), also for a
// value a task wrote.
class WindowState : public QObject {
    Q_OBJECT

public:
    WindowState() = default;

    // Any thread: the tasks of the editing and report operations read it too.
    ContentViewSelection navigation() const EXCLUDES(m_navigationMutex);
    void setNavigation(const ContentViewSelection& selection) EXCLUDES(m_navigationMutex);

    // The window's flags, main thread only; a getter is where a view asks, so it tells
    // the analysis itself.
    // Raised and lowered through beginWorking/endWorking.
    bool working() const {
        Platform::assertMainThread();
        return m_working;
    }
    bool showSettings() const {
        Platform::assertMainThread();
        return m_showSettings;
    }
    void setShowSettings(bool value) REQUIRES(Platform::mainThread);
    bool presentFileImporter() const {
        Platform::assertMainThread();
        return m_presentFileImporter;
    }
    void setPresentFileImporter(bool value) REQUIRES(Platform::mainThread);
    bool presentShotImporter() const {
        Platform::assertMainThread();
        return m_presentShotImporter;
    }
    void setPresentShotImporter(bool value) REQUIRES(Platform::mainThread);
    bool presentReportExporter() const {
        Platform::assertMainThread();
        return m_presentReportExporter;
    }
    void setPresentReportExporter(bool value) REQUIRES(Platform::mainThread);
    bool presentWizard() const {
        Platform::assertMainThread();
        return m_presentWizard;
    }
    void setPresentWizard(bool value) REQUIRES(Platform::mainThread);
    bool runIndexing() const {
        Platform::assertMainThread();
        return m_runIndexing;
    }
    void setRunIndexing(bool value) REQUIRES(Platform::mainThread);

    // Raises `working` for one long operation and lowers it when the last running one
    // ends, so the first of two operations to finish does not hide the other's
    // progress. Main thread only, before the operation's task starts: the window ends
    // its editing when the flag rises, while the database queue is still free.
    void beginWorking() REQUIRES(Platform::mainThread);
    void endWorking() REQUIRES(Platform::mainThread);

signals:
    void navigationChanged();
    void workingChanged();
    void showSettingsChanged();
    void presentFileImporterChanged();
    void presentShotImporterChanged();
    void presentReportExporterChanged();
    void presentWizardChanged();
    void runIndexingChanged();

private:
    // Emitted at once on the state's own thread, else queued there (dropped once the state
    // has gone).
    void announce(void (WindowState::*signal)());
    void storeMainFlag(bool& field, bool value, void (WindowState::*signal)()) REQUIRES(Platform::mainThread);
    void setWorking(bool value) REQUIRES(Platform::mainThread);

    mutable Platform::Mutex m_navigationMutex;
    ContentViewSelection m_navigation GUARDED_BY(m_navigationMutex);
    bool m_working GUARDED_BY(Platform::mainThread) = false;
    bool m_showSettings GUARDED_BY(Platform::mainThread) = false;
    bool m_presentFileImporter GUARDED_BY(Platform::mainThread) = false;
    bool m_presentShotImporter GUARDED_BY(Platform::mainThread) = false;
    bool m_presentReportExporter GUARDED_BY(Platform::mainThread) = false;
    bool m_presentWizard GUARDED_BY(Platform::mainThread) = false;
    bool m_runIndexing GUARDED_BY(Platform::mainThread) = false;
    int m_workingCount GUARDED_BY(Platform::mainThread) = 0;
};

} // namespace Tessery
