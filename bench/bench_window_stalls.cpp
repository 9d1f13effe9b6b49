// The main thread's longest stall while the document window works on a shoot of
// 100,000 capture files in 1,000 shots (two output patterns): the first Save As of a
// new document, reopening the saved document until its sidebar and overview hold
// every shot and its catch-up with the capture folder has ended, opening Session
// Settings, and exporting the Capture File Report of All Files. The capture folder holds the shoot's files as
// the document stores them (of their sizes, without data), so a reopened document's catch-up finds the folder
// as it was saved. The stall is the longest gap between the ticks of a 5 ms timer, from the command until the
// window has settled (a further 300 ms of ticks catch what the command left queued; the label names the
// longest event); each beside the same command on 1,000 files in 10 shots. The goal is no stall over 100 ms.
//
// Every alert or question the window raises is answered by the application object and
// fails the benchmark with its text; a main thread held anywhere else ends the program
// (MainThreadDeadline) rather than leave it idle.

#include "MainThreadDeadline.h"
#include "PrivateHome.h"
#include "ShootRows.h"
#include "WindowApplication.h"
#include "app/data/AppDefaults.h"
#include "app/document/FileManagerReveal.h"
#include "app/document/SessionWorker.h"
#include "app/document/ShotlistDocument.h"
#include "app/shell/DocumentScene.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/DocumentWindow.h"
#include "app/shell/TesseryApp.h"
#include "app/views/settings/SessionSettings.h"
#include "app/views/sidebar/SidebarShotTree.h"
#include "app/views/sidebar/SidebarTreeModel.h"
#include "app/views/tables/ShotFilesView.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "platform/concurrency/ThreadRole.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/documents/DocumentController.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <future>

using namespace Tessery;
using Platform::Sql::Database;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int filesPerShot = 100;

constexpr std::chrono::minutes waitLimit{3};

// Runs the event loop until `condition` holds (false after a few minutes). A turn of the
// loop that never comes back ends the program a minute after that.
bool waitFor(const std::function<bool()>& condition) {
    const BenchSupport::MainThreadDeadline deadline("A wait of the window benchmark",
                                                    waitLimit + std::chrono::minutes(1));
    const auto limit = Clock::now() + waitLimit;
    QTimer wakeUp;
    wakeUp.start(5);
    while (!condition()) {
        if (Clock::now() > limit) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

void settle(int milliseconds) {
    const auto end = Clock::now() + std::chrono::milliseconds(milliseconds);
    waitFor([&] { return Clock::now() >= end; });
}

// The application, keeping the main thread's longest event (outermost events only) and
// what it was, so a stall names its cause in the benchmark's label.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override {
        if (QThread::currentThread() != thread() || m_depth > 0) {
            ++m_depth;
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        ++m_depth;
        const auto start = Clock::now();
        const int type = event->type();
        const char* name = receiver->metaObject()->className();
        const bool handled = QApplication::notify(receiver, event);
        const auto took = Clock::now() - start;
        if (took > m_longest) {
            m_longest = took;
            m_longestEvent = QStringLiteral("%1 to %2").arg(type).arg(QLatin1String(name));
        }
        --m_depth;
        return handled;
    }

    // The longest event since the last call, as a label.
    static std::string takeLongest() {
        auto& self = *static_cast<TimedApplication*>(QCoreApplication::instance());
        const QString label =
            QStringLiteral("longest event %1 ms: type %2")
                .arg(std::chrono::duration<double, std::milli>(self.m_longest).count(), 0, 'f', 0)
                .arg(self.m_longestEvent);
        self.m_longest = {};
        self.m_longestEvent.clear();
        return label.toStdString();
    }

private:
    thread_local static inline int m_depth = 0;
    Clock::duration m_longest{};
    QString m_longestEvent;
};

// The longest gap between the ticks of a 5 ms timer on the main thread.
class StallMeter {
public:
    StallMeter() {
        m_ticks.setInterval(5);
        QObject::connect(&m_ticks, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceTick.restart()); });
    }
    void start() {
        TimedApplication::takeLongest();
        m_longest = 0;
        m_sinceTick.start();
        m_ticks.start();
    }
    // The longest gap, after the window has had `tail` ms more to settle; `label` the
    // longest event then, when this gap is the longest so far.
    double stop(benchmark::State& state, double longestSoFar, int tail = 300) {
        settle(tail);
        m_ticks.stop();
        const double gap = double(std::max(m_longest, m_sinceTick.elapsed()));
        const std::string event = TimedApplication::takeLongest();
        if (gap >= longestSoFar) {
            state.SetLabel(event);
        }
        return gap;
    }

private:
    QTimer m_ticks;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

using Application = BenchSupport::WindowApplication;

Application& application() {
    static Application instance;
    return instance;
}

// A capture folder with a folder per shot holding the files the shoot's rows name.
QString captureFolder(int shots) {
    const QString path = application().folder.filePath(QStringLiteral("Capture %1").arg(shots));
    if (!QFileInfo::exists(path) && !BenchSupport::writeShootFiles(path, shots, filesPerShot)) {
        qFatal("The shoot's capture files could not be made in %s", qPrintable(path));
    }
    return path;
}

// Waits for a new document's first settings; false when they did not come.
bool seeded(ShotlistDocument& document) {
    const std::shared_future<void> seeding = document.seeding();
    return waitFor([&] { return seeding.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
}

// Fails the benchmark with what the window said in alerts or questions since the last
// call: a benchmark that raises one does not measure the work it names.
bool saidNothing(benchmark::State& state) {
    const std::string said = application().takeSaid();
    if (!said.empty()) {
        state.SkipWithError(("the window said: " + said).c_str());
    }
    return said.empty();
}

// Follows the catch-up with the capture folder of each document opened from now on,
// from the moment its controller adds it (before the catch-up is asked for): whether
// one has started and then ended.
class OpeningCatchUp {
public:
    OpeningCatchUp() {
        QObject::connect(
            &Platform::DocumentController::shared(), &Platform::DocumentController::documentAdded, &m_context,
            [this](Platform::Document* document) {
                auto* shotlist = qobject_cast<ShotlistDocument*>(document);
                if (shotlist == nullptr) {
                    return;
                }
                m_started = false;
                m_ended = false;
                QObject::connect(&shotlist->worker()->monitor(), &CaptureFolderMonitor::catchingUpChanged,
                                 &m_context, [this](bool catchingUp) {
                                     m_ended = m_started && !catchingUp;
                                     m_started = m_started || catchingUp;
                                 });
            });
    }
    bool ended() const { return m_ended; }

private:
    QObject m_context;
    bool m_started = false;
    bool m_ended = false;
};

void fill(SessionWorker& worker, int shots) {
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(captureFolder(shots)), std::nullopt,
                                           worker.dbQueue());
    worker.dbQueue().write([&](Database& db) {
        // Stored with the shoot: the shot-folder cache would otherwise add it at every
        // open, and the reopened document would be edited.
        Keelstone::MatchingPattern::capturePattern(db);
        std::vector<Keelstone::MatchingPattern> patterns{
            Keelstone::MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}"), true,
                                               false, db),
            Keelstone::MatchingPattern::create(QStringLiteral("Web"), QStringLiteral("{Filename}"), true,
                                               false, db)};
        BenchSupport::insertShootRows(db, patterns, shots, filesPerShot);
    });
}

// Whether the window's sidebar and overview hold `shots` shots.
bool shows(DocumentWindow& window, int shots) {
    auto* tree = window.findChild<SidebarShotTree*>();
    auto* overview = window.findChild<ShotlistOverviewView*>();
    return tree != nullptr && overview != nullptr && tree->treeModel()->rowCount() == shots &&
           overview->model()->rowCount() == shots;
}

void discard(DocumentWindow* window) {
    if (window != nullptr && window->document() != nullptr) {
        Platform::DocumentController::shared().discard(*window->document());
    }
    settle(50);
}

// A new document filled with the shoot, saved at `path` (made once per size).
QString savedShoot(int shots) {
    static std::map<int, QString> saved;
    if (auto found = saved.find(shots); found != saved.end()) {
        return found->second;
    }
    Application& app = application();
    const QString path = app.folder.filePath(QStringLiteral("Shoot %1.shotlist").arg(shots));
    Platform::DocumentController& controller = Platform::DocumentController::shared();
    Platform::Document* document = controller.newDocument();
    auto* shotlist = qobject_cast<ShotlistDocument*>(document);
    if (!seeded(*shotlist)) {
        qFatal("The shoot's new document was not seeded");
    }
    fill(*shotlist->worker(), shots);
    controller.saveAs(*document, path);
    controller.discard(*document);
    settle(50);
    return saved.emplace(shots, path).first->second;
}

void BM_FirstSaveAsStall(benchmark::State& state) {
    const int shots = int(state.range(0));
    Application& app = application();
    StallMeter meter;
    double longest = 0;
    int saves = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DocumentWindow* window = app.scene->newDocument();
        if (!seeded(*window->document())) {
            state.SkipWithError("the new document was not seeded");
            break;
        }
        fill(window->worker(), shots);
        if (!waitFor([&] { return shows(*window, shots); })) {
            state.SkipWithError("the new document did not show the shoot");
            break;
        }
        settle(100);
        const QString path =
            app.folder.filePath(QStringLiteral("Saved %1-%2.shotlist").arg(shots).arg(++saves));
        TessUI::Dialogs::Handlers handlers;
        handlers.saveFile = [&](QWidget*, const TessUI::Dialogs::FileRequest&) {
            return std::optional(TessUI::Dialogs::FileChoice{path, {}});
        };
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
        QAction* saveAs = window->menuBar()->findChild<QAction*>(QStringLiteral("file_save_as"));
        state.ResumeTiming();

        meter.start();
        saveAs->trigger();
        const bool saved = waitFor(
            [&] { return window->document()->fileURL().has_value() && !window->document()->isEdited(); });
        state.PauseTiming();
        longest = std::max(longest, meter.stop(state, longest));
        if (!saved || !QFile::exists(path)) {
            state.SkipWithError("the document was not saved");
        }
        discard(window);
        QFile::remove(path);
        if (!saidNothing(state)) {
            break;
        }
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["files"] = shots * filesPerShot;
}

// Opening the saved shoot until its sidebar and overview hold every shot and its
// catch-up with the capture folder has found the folder as it was saved.
void BM_ReopenStall(benchmark::State& state) {
    const int shots = int(state.range(0));
    Application& app = application();
    const QString path = savedShoot(shots);
    const OpeningCatchUp catchUp;
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        meter.start();
        DocumentWindow* window = app.scene->openPath(path, nullptr);
        if (window == nullptr || !waitFor([&] { return shows(*window, shots) && catchUp.ended(); })) {
            state.SkipWithError("the document did not open, or its catch-up did not end");
            break;
        }
        state.PauseTiming();
        longest = std::max(longest, meter.stop(state, longest));
        const bool edited = window->document()->isEdited();
        discard(window);
        if (!saidNothing(state)) {
            break;
        }
        if (edited) {
            state.SkipWithError("opening changed the document: its capture folder is not the shoot's");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["files"] = shots * filesPerShot;
}

void BM_SessionSettingsStall(benchmark::State& state) {
    Platform::assertMainThread();
    const int shots = int(state.range(0));
    Application& app = application();
    const QString path = savedShoot(shots);
    // The sheet opens on a window at rest: its catch-up has ended.
    const OpeningCatchUp catchUp;
    DocumentWindow* window = app.scene->openPath(path, nullptr);
    if (window == nullptr || !waitFor([&] { return shows(*window, shots) && catchUp.ended(); })) {
        state.SkipWithError("the document did not open, or its catch-up did not end");
        return;
    }
    settle(300);
    QAction* open = window->menuBar()->findChild<QAction*>(QStringLiteral("sessionSettings"));
    const auto* sheets = window->findChild<DocumentSheets*>();
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        meter.start();
        open->trigger();
        const bool shown = waitFor([&] {
            QDialog* sheet = sheets->sheet(QStringLiteral("settings_sheet"));
            auto* settings = sheet != nullptr ? sheet->findChild<SessionSettings*>() : nullptr;
            return settings != nullptr && settings->loaded() && sheet->isVisible();
        });
        state.PauseTiming();
        longest = std::max(longest, meter.stop(state, longest));
        window->worker().window().setRaised(WindowRequest::showSettings, false);
        const bool closed =
            waitFor([&] { return sheets->sheet(QStringLiteral("settings_sheet")) == nullptr; });
        settle(100);
        if (!shown || !closed) {
            state.SkipWithError("the settings sheet did not open and close");
            break;
        }
        if (!saidNothing(state)) {
            break;
        }
        state.ResumeTiming();
    }
    discard(window);
    state.counters["longest_stall_ms"] = longest;
    state.counters["files"] = shots * filesPerShot;
}

// Export › Capture File Report from All Files, saved as comma-separated text or as a
// Markdown table (which measures every row for its column widths): from the command
// until the file is written and the progress sheet has closed.
void BM_ExportReportStall(benchmark::State& state) {
    const int shots = int(state.range(0));
    const auto format = std::size_t(state.range(1));
    Application& app = application();
    const QString shoot = savedShoot(shots);
    // Without a watcher: the report is measured alone, not beside the catch-up that
    // walks the capture folder after opening.
    app.defaults.setValue(DefaultsKey::enableLiveFolders, false);
    DocumentWindow* window = app.scene->openPath(shoot, nullptr);
    if (window == nullptr || !waitFor([&] { return shows(*window, shots); })) {
        state.SkipWithError("the document did not open");
        app.defaults.setValue(DefaultsKey::enableLiveFolders, true);
        return;
    }
    window->worker().window().setNavigation(
        ContentViewSelection::section(ContentViewSelection::Kind::allCaptureFiles));
    // The list holds every file before the command: its own loading is not the export's.
    waitFor([&] {
        auto* list = window->findChild<ShotFilesView*>();
        return list != nullptr && list->model()->rowCount() == shots * filesPerShot;
    });
    settle(300);
    const QString path = app.folder.filePath(QStringLiteral("Report %1").arg(shots));
    QString written;
    TessUI::Dialogs::Handlers handlers;
    handlers.saveFile = [&](QWidget*, const TessUI::Dialogs::FileRequest& request) {
        return std::optional(TessUI::Dialogs::FileChoice{path, request.filters.at(qsizetype(format))});
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    const ScopedRevealOverride reveal([&](const QUrl& url) { written = url.toLocalFile(); });
    QAction* report = window->menuBar()->findChild<QAction*>(QStringLiteral("captureFileReport"));
    StallMeter meter;
    double longest = 0;
    for (auto _ : state) {
        written.clear();
        meter.start();
        report->trigger();
        if (!waitFor([&] { return !written.isEmpty() && !window->worker().window().working(); })) {
            state.SkipWithError("the report was not written");
            break;
        }
        state.PauseTiming();
        longest = std::max(longest, meter.stop(state, longest));
        state.counters["bytes"] = double(QFileInfo(written).size());
        QFile::remove(written);
        settle(100);
        if (!saidNothing(state)) {
            break;
        }
        state.ResumeTiming();
    }
    discard(window);
    app.defaults.setValue(DefaultsKey::enableLiveFolders, true);
    state.counters["longest_stall_ms"] = longest;
    state.counters["files"] = shots * filesPerShot;
}

BENCHMARK(BM_FirstSaveAsStall)
    ->ArgName("shots")
    ->Arg(10)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_ReopenStall)->ArgName("shots")->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SessionSettingsStall)
    ->ArgName("shots")
    ->Arg(10)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// Format 0 is comma-separated text, 2 the Markdown table.
BENCHMARK(BM_ExportReportStall)
    ->ArgNames({"shots", "format"})
    ->Args({10, 0})
    ->Args({1000, 0})
    ->Args({10, 2})
    ->Args({1000, 2})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Settings, presets and working copies go to folders of the benchmark's own.
    return BenchSupport::runWindowInPrivateHome<TimedApplication>(argc, argv);
}
