// The main thread's longest stall while the document window works on a shoot of
// 100,000 capture files in 1,000 shots (two output patterns): the first Save As of a
// new document, reopening the saved document until its sidebar and overview hold
// every shot and its catch-up with the capture folder has ended, opening Session
// Settings, exporting the Capture File Report of All Files, turning Monitor Capture Folder off, and a `cp -r`
// of 10,000 RAW files with their sidecars into the watched capture folder, counted by the window as it
// shows them (beside the database's count of them). The capture folder holds the shoot's files as
// the document stores them (of their sizes, without data), so a reopened document's catch-up finds the folder
// as it was saved. The stall is the longest gap between the ticks of a 5 ms timer, from the command until the
// window has settled (a further 300 ms of ticks catch what the command left queued; the label names the
// longest event); each beside the same command on 1,000 files in 10 shots. The goal is no stall over 100 ms.
// The reopening and the copy also report the main thread's CPU time over the same span, which a busy
// machine stretches less than the wall-clock figures.
//
// Every alert or question the window raises is answered by the application object and
// fails the benchmark with its text; a main thread held anywhere else ends the program
// (MainThreadDeadline) rather than leave it idle.

#include "CaptureFolderGenerator.h"
#include "GreetingPings.h"
#include "MainThreadDeadline.h"
#include "PrivateHome.h"
#include "ShootRows.h"
#include "ThreadCpuTime.h"
#include "WindowApplication.h"
#include "WindowManagerPings.h"
#include "XvfbServer.h"
#include "app/data/AppDefaults.h"
#include "app/document/FileManagerReveal.h"
#include "app/document/ShotlistDocument.h"
#include "app/document/worker/LiveBacklog.h"
#include "app/document/worker/SessionWorker.h"
#include "app/document/worker/WindowState.h"
#include "app/shell/DocumentScene.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/DocumentWindow.h"
#include "app/shell/SidebarBadgeDelegate.h"
#include "app/shell/SidebarSectionList.h"
#include "app/shell/SingleInstance.h"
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
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <vector>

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
                QObject::connect(&shotlist->worker()->monitor().backlog(), &LiveBacklog::catchingUpChanged,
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

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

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

// Opens the saved shoot and waits until its sidebar and overview hold every shot and its
// catch-up has ended; nullptr (the benchmark failed) when they did not.
DocumentWindow* openAtRest(benchmark::State& state, int shots) {
    const QString path = savedShoot(shots);
    const OpeningCatchUp catchUp;
    DocumentWindow* window = application().scene->openPath(path, nullptr);
    if (window == nullptr || !waitFor([&] { return shows(*window, shots) && catchUp.ended(); })) {
        state.SkipWithError("the document did not open, or its catch-up did not end");
        return nullptr;
    }
    settle(300);
    return window;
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
    std::vector<double> stalls;
    std::vector<double> rowsShown;
    std::vector<double> mainCpu;
    for (auto _ : state) {
        meter.start();
        const double cpuBefore = BenchSupport::callingThreadCpuMs();
        const auto opened = Clock::now();
        std::optional<Clock::time_point> shown;
        DocumentWindow* window = app.scene->openPath(path, nullptr);
        if (window == nullptr || !waitFor([&] {
                if (!shown && shows(*window, shots)) {
                    shown = Clock::now();
                }
                return shown && catchUp.ended();
            })) {
            state.SkipWithError("the document did not open, or its catch-up did not end");
            break;
        }
        state.PauseTiming();
        rowsShown.push_back(std::chrono::duration<double, std::milli>(*shown - opened).count());
        stalls.push_back(meter.stop(state, longest));
        mainCpu.push_back(BenchSupport::callingThreadCpuMs() - cpuBefore);
        longest = std::max(longest, stalls.back());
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
    state.counters["median_stall_ms"] = median(stalls);
    state.counters["rows_shown_ms"] = median(rowsShown);
    state.counters["main_cpu_ms"] = median(mainCpu);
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

// Turning Monitor Capture Folder off (as its check box does, through the defaults) on the
// opened shoot at rest, until the capture folder's watcher has been rebuilt without
// live updates; it is turned on again, and its catch-up waited for, between turns.
void BM_MonitoringOffStall(benchmark::State& state) {
    const int shots = int(state.range(0));
    Application& app = application();
    DocumentWindow* window = openAtRest(state, shots);
    if (window == nullptr) {
        return;
    }
    SessionWorker& worker = window->worker();
    bool catchingUp = false;
    bool caughtUp = false;
    QObject context;
    QObject::connect(&worker.monitor().backlog(), &LiveBacklog::catchingUpChanged, &context, [&](bool now) {
        caughtUp = catchingUp && !now;
        catchingUp = now;
    });
    StallMeter meter;
    double longest = 0;
    std::vector<double> stalls;
    for (auto _ : state) {
        meter.start();
        app.defaults.setValue(DefaultsKey::enableLiveFolders, false);
        const bool off = waitFor(
            [&] { return worker.monitor().shotLocations().isCurrent() && !worker.window().working(); });
        state.PauseTiming();
        stalls.push_back(meter.stop(state, longest));
        longest = std::max(longest, stalls.back());
        caughtUp = false;
        app.defaults.setValue(DefaultsKey::enableLiveFolders, true);
        const bool on = waitFor([&] { return worker.monitor().shotLocations().isCurrent() && caughtUp; });
        settle(300);
        if (!off || !on) {
            state.SkipWithError("the watcher was not rebuilt off and on again");
            break;
        }
        if (!saidNothing(state)) {
            break;
        }
        state.ResumeTiming();
    }
    discard(window);
    state.counters["longest_stall_ms"] = longest;
    state.counters["median_stall_ms"] = median(stalls);
    state.counters["files"] = shots * filesPerShot;
}

// The same as the shoot opens, while its catch-up with the capture folder runs: the
// first click a user makes on a window that has just come up.
void BM_MonitoringOffWhileCatchingUpStall(benchmark::State& state) {
    const int shots = int(state.range(0));
    Application& app = application();
    const QString path = savedShoot(shots);
    StallMeter meter;
    double longest = 0;
    std::vector<double> stalls;
    for (auto _ : state) {
        state.PauseTiming();
        DocumentWindow* window = app.scene->openPath(path, nullptr);
        if (window == nullptr || !waitFor([&] {
                return shows(*window, shots) && window->worker().monitor().watch().coordinator() &&
                       window->worker().monitor().backlog().catchingUp();
            })) {
            state.SkipWithError("the document did not open, or its catch-up did not start");
            discard(window);
            break;
        }
        SessionWorker& worker = window->worker();
        state.ResumeTiming();
        meter.start();
        app.defaults.setValue(DefaultsKey::enableLiveFolders, false);
        const bool off = waitFor(
            [&] { return worker.monitor().shotLocations().isCurrent() && !worker.window().working(); });
        state.PauseTiming();
        stalls.push_back(meter.stop(state, longest));
        longest = std::max(longest, stalls.back());
        discard(window);
        app.defaults.setValue(DefaultsKey::enableLiveFolders, true);
        if (!off) {
            state.SkipWithError("the watcher was not rebuilt without monitoring");
            break;
        }
        if (!saidNothing(state)) {
            break;
        }
        state.ResumeTiming();
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["median_stall_ms"] = median(stalls);
    state.counters["files"] = shots * filesPerShot;
}

constexpr int photos = 10'000;

// `photos` RAW files with their sidecars and settings files in shot folders no shot of
// the shoot names, as another disk holds them, made once.
const QString& photosToCopy() {
    static const QString path = [] {
        const QString folder = application().folder.filePath(QStringLiteral("Photos"));
        return QDir().mkpath(folder) && BenchSupport::generateCaptureFolder(folder, photos) ? folder
                                                                                            : QString();
    }();
    return path;
}

// The number in a badge's text ("10,000"), or -1.
std::int64_t badgeNumber(const QString& text) {
    QString digits;
    for (const QChar character : text) {
        if (character.isDigit()) {
            digits += character;
        }
    }
    bool ok = false;
    const qlonglong number = digits.toLongLong(&ok);
    return ok ? number : -1;
}

// Polls the document's database off main until the files under `folder` number `count`,
// and keeps when they first did: the engine's count, beside the window's.
class EngineCount {
public:
    EngineCount(Platform::Sql::DatabaseQueue& queue, QString folder, std::int64_t count)
        : m_poll([this, &queue, folder = std::move(folder), count] {
            while (!m_stop) {
                const std::int64_t rows =
                    queue
                        .read([&](Database& db) {
                            return db.fetchValue<std::int64_t>(
                                QStringLiteral(
                                    "SELECT count(*) FROM captureFile WHERE path > ? AND path < ?"),
                                {folder + QLatin1Char('/'), folder + QLatin1Char('0')});
                        })
                        .value_or(0);
                if (rows == count) {
                    m_reached = Clock::now().time_since_epoch().count();
                    return;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }) {}
    ~EngineCount() {
        m_stop = true;
        m_poll.join();
    }
    EngineCount(const EngineCount&) = delete;
    EngineCount& operator=(const EngineCount&) = delete;
    std::optional<Clock::time_point> reached() const {
        const auto ticks = m_reached.load();
        return ticks == 0 ? std::nullopt : std::optional(Clock::time_point(Clock::duration(ticks)));
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<Clock::rep> m_reached{0};
    std::thread m_poll;
};

// Runs `command` while the event loop turns; whether it succeeded.
bool runTurning(const QString& command, const QStringList& arguments) {
    QProcess process;
    process.start(command, arguments);
    if (!process.waitForStarted()) {
        return false;
    }
    waitFor([&] { return process.state() == QProcess::NotRunning; });
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// `cp -r` of the photos into the opened shoot's watched capture folder, with the
// overview shown (counted by the sidebar's Unassigned Files badge, section 0) or All
// Files (counted by its list, section 1): the main thread's longest stall from the copy's
// start until the window has settled after counting every copied file, and the time from
// the copy's end until the window counts them all, beside the database's count of them.
// The copy goes again between turns.
void BM_CopyCountedStall(benchmark::State& state) {
    const int shots = int(state.range(0));
    const bool allFiles = state.range(1) == 1;
    const QString& source = photosToCopy();
    if (source.isEmpty()) {
        state.SkipWithError("cannot generate the photos");
        return;
    }
    DocumentWindow* window = openAtRest(state, shots);
    if (window == nullptr) {
        return;
    }
    SessionWorker& worker = window->worker();
    ShotFilesView* list = nullptr;
    if (allFiles) {
        worker.window().setNavigation(
            ContentViewSelection::section(ContentViewSelection::Kind::allCaptureFiles));
        waitFor([&] {
            list = window->findChild<ShotFilesView*>();
            return list != nullptr && list->model()->rowCount() == shots * filesPerShot;
        });
        settle(300);
    }
    auto* sections = window->findChild<SidebarSectionList*>();
    const auto shown = [&]() -> std::int64_t {
        if (allFiles) {
            return list->model()->rowCount();
        }
        return badgeNumber(sections->rowFor(ContentViewSelection::Kind::unassigned)
                               ->data(SidebarBadgeDelegate::BadgeRole)
                               .toString());
    };
    const std::int64_t before = shown();
    const QString capture = captureFolder(shots);
    StallMeter meter;
    double longest = 0;
    std::vector<double> stalls;
    std::vector<double> windowLags;
    std::vector<double> engineLags;
    std::vector<double> mainCpu;
    double copyTotal = 0;
    int copies = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("Copy %1").arg(++copies);
        const QString target = QDir(capture).filePath(name);
        std::optional<Clock::time_point> copied;
        {
            const EngineCount engine(worker.dbQueue(), name, photos);
            meter.start();
            const double cpuBefore = BenchSupport::callingThreadCpuMs();
            const auto start = Clock::now();
            if (!runTurning(QStringLiteral("cp"), {QStringLiteral("-r"), source, target})) {
                state.SkipWithError("cp -r failed");
                break;
            }
            copied = Clock::now();
            const bool counted = waitFor([&] { return shown() == before + photos; });
            const auto inWindow = Clock::now();
            state.PauseTiming();
            stalls.push_back(meter.stop(state, longest));
            mainCpu.push_back(BenchSupport::callingThreadCpuMs() - cpuBefore);
            longest = std::max(longest, stalls.back());
            if (!counted || !waitFor([&] { return engine.reached().has_value(); })) {
                state.SkipWithError("the copied files were not all counted");
                break;
            }
            windowLags.push_back(std::chrono::duration<double, std::milli>(inWindow - *copied).count());
            engineLags.push_back(
                std::chrono::duration<double, std::milli>(*engine.reached() - *copied).count());
            copyTotal += std::chrono::duration<double, std::milli>(*copied - start).count();
        }
        if (!runTurning(QStringLiteral("rm"), {QStringLiteral("-rf"), target}) ||
            !waitFor([&] { return shown() == before; })) {
            state.SkipWithError("the removed files were not all dropped");
            break;
        }
        settle(300);
        if (!saidNothing(state)) {
            break;
        }
        state.ResumeTiming();
    }
    discard(window);
    state.counters["longest_stall_ms"] = longest;
    state.counters["median_stall_ms"] = median(stalls);
    state.counters["window_lag_ms"] = median(windowLags);
    state.counters["window_lag_max_ms"] =
        windowLags.empty() ? 0 : *std::max_element(windowLags.begin(), windowLags.end());
    state.counters["engine_lag_ms"] = median(engineLags);
    state.counters["main_cpu_ms"] = median(mainCpu);
    state.counters["copy_ms"] = copies > 0 ? copyTotal / copies : 0;
    state.counters["files"] = shots * filesPerShot;
}

// A home of the started application's own: its settings, state, working copies and
// single-instance socket, kept from one start to the next as a user's are.
struct StartedHome {
    QTemporaryDir root;

    QString folder(const QString& name) const {
        const QString path = root.filePath(name);
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QProcessEnvironment environment(const QString& display) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& key : environment.keys()) {
            if (key.startsWith(QLatin1String("QT_")) || key.startsWith(QLatin1String("XDG_")) ||
                key.startsWith(QLatin1String("DBUS_")) || key == QLatin1String("TESSERY_UI_PROBE")) {
                environment.remove(key);
            }
        }
        environment.insert(QStringLiteral("DISPLAY"), display);
        environment.insert(QStringLiteral("HOME"), folder(QStringLiteral("home")));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder(QStringLiteral("home/.config")));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder(QStringLiteral("home/.local/share")));
        environment.insert(QStringLiteral("XDG_STATE_HOME"), folder(QStringLiteral("home/.local/state")));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder(QStringLiteral("home/.cache")));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        environment.insert(QStringLiteral("TMPDIR"), folder(QStringLiteral("tmp")));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        return environment;
    }
    QString runtime() const { return folder(QStringLiteral("runtime")); }
};

// The main thread's CPU time of process `pid` so far, and of every thread of it, in ms.
std::pair<double, double> processCpuMs(qint64 pid) {
    const auto ticksIn = [](const QString& path) {
        QFile stat(path);
        if (!stat.open(QIODevice::ReadOnly)) {
            return 0.0;
        }
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        return fields.size() > 12 ? fields[11].toDouble() + fields[12].toDouble() : 0.0;
    };
    const double tick = 1000.0 / double(::sysconf(_SC_CLK_TCK));
    return {ticksIn(QStringLiteral("/proc/%1/task/%1/stat").arg(pid)) * tick,
            ticksIn(QStringLiteral("/proc/%1/stat").arg(pid)) * tick};
}

// The longest stretch from `from` on in which the main thread ran without polling for
// events, as the spy preloaded into the started application wrote them to `file`
// (nullopt when it wrote nothing): the stretch before its first turn counts from `from`.
std::optional<double> longestLoopStretch(const QString& file, Clock::time_point from) {
    QFile spied(file);
    if (!spied.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const auto at = [](const QByteArray& nanoseconds) {
        return Clock::time_point(std::chrono::nanoseconds(nanoseconds.toLongLong()));
    };
    std::optional<double> longest;
    for (const QByteArray& line : spied.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        std::optional<std::pair<Clock::time_point, Clock::time_point>> stretch;
        if (fields.size() == 2 && fields[0] == "first") {
            stretch = std::pair(from, at(fields[1]));
        } else if (fields.size() == 3 && fields[0] == "stretch") {
            stretch = std::pair(std::max(from, at(fields[1])), at(fields[2]));
        } else {
            continue;
        }
        longest =
            std::max(longest.value_or(0),
                     std::chrono::duration<double, std::milli>(stretch->second - stretch->first).count());
    }
    return longest;
}

// The real `tessery` (of this tree, or the one TESSERY_BENCH_EXECUTABLE names, such as
// the optimised tree of the commit before a change) started on the saved shoot under a
// private Xvfb, as a photographer opens a document from the file manager: the longest
// stretch in which its main thread runs without turning its event loop, from the moment it
// listens for a second start (before it reads its settings and presets) until it has
// settled: its window shows the shoot and its catch-up with the capture folder has ended,
// so that the process has used less than a fifth of a core for a second. A spy preloaded
// into the process times each turn of its loop. Beside it, what a click waits for (the
// stretch and the X server's own delay): once the window is mapped, it is pinged as a
// window manager pings it (answered in the turn that reads the ping); before that, a
// second start's greeting is, counted only until the window's first ping was answered (the
// main thread had turned its loop by then). A greeting the listener has not yet accepted
// waits a turn more than a click would: the greetings' own figures are what a second start
// waits. Each start after the first is measured; the first warms the home's caches as the
// user's machine has them warm.
void BM_FirstWindowStall(benchmark::State& state) {
    const int shots = int(state.range(0));
    const QString path = savedShoot(shots);
    const QString executable =
        qEnvironmentVariable("TESSERY_BENCH_EXECUTABLE", QStringLiteral(TESSERY_EXECUTABLE));
    const BenchSupport::XvfbServer xserver;
    if (xserver.display().isEmpty()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    const StartedHome home;
    const QString socket = home.runtime() + QStringLiteral("/photo.vantmere.Tessery.socket");
    std::vector<double> stalls;
    std::vector<double> greetings;
    std::vector<double> clicks;
    std::vector<double> answering;
    std::vector<double> settled;
    std::vector<double> mainCpu;
    const auto start = [&](bool measured) -> bool {
        QProcess tessery;
        QProcessEnvironment environment = home.environment(xserver.display());
        const QString spied = home.root.filePath(QStringLiteral("loop.txt"));
        QFile::remove(spied);
        environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TESSERY_LOOP_SPY));
        environment.insert(QStringLiteral("TESSERY_LOOP_SPY"), spied);
        tessery.setProcessEnvironment(environment);
        tessery.setStandardOutputFile(QProcess::nullDevice());
        tessery.setStandardErrorFile(home.root.filePath(QStringLiteral("tessery.log")), QIODevice::Append);
        BenchSupport::GreetingPings pings(socket, Tessery::SingleInstance::greeting());
        BenchSupport::WindowManagerPings windowPings(xserver.display());
        const auto launched = Clock::now();
        tessery.start(executable, {path});
        if (!tessery.waitForStarted()) {
            state.SkipWithError(("cannot start " + executable.toStdString()).c_str());
            return false;
        }
        const qint64 pid = tessery.processId();
        // Settled: the process has used under a fifth of a core in the last second (the
        // pings themselves cost it a little).
        std::vector<double> perTenth;
        const auto limit = Clock::now() + waitLimit;
        bool quiet = false;
        while (!quiet && Clock::now() < limit && tessery.state() == QProcess::Running) {
            tessery.waitForFinished(100);
            perTenth.push_back(processCpuMs(pid).second);
            quiet = pings.firstAnswer().has_value() && perTenth.size() > 10 &&
                    perTenth.back() - perTenth[perTenth.size() - 11] < 200;
        }
        const auto cpu = processCpuMs(pid);
        const auto ended = Clock::now();
        pings.stop();
        windowPings.stop();
        tessery.terminate();
        if (!tessery.waitForFinished(10000)) {
            tessery.kill();
            tessery.waitForFinished();
        }
        QFile::remove(socket);
        const std::vector<BenchSupport::GreetingPings::Ping> answered = pings.pings();
        if (answered.empty()) {
            state.SkipWithError("the started application never answered a greeting");
            return false;
        }
        if (!quiet) {
            state.SkipWithError("the started application did not settle");
            return false;
        }
        if (measured) {
            double longest = 0;
            for (const auto& ping : answered) {
                longest = std::max(longest, ping.milliseconds());
            }
            greetings.push_back(longest);
            // Until the window is there to ping, a greeting is what waits for the main thread.
            const std::vector<BenchSupport::WindowManagerPings::Ping> windowAnswered = windowPings.pings();
            // The main thread turned its loop when it answered the window's first ping: a
            // greeting sent before then waited no longer on a stretch than that.
            const auto windowFrom =
                windowAnswered.empty() ? Clock::time_point::max() : windowAnswered.front().sent;
            const auto windowBack =
                windowAnswered.empty() ? Clock::time_point::max() : windowAnswered.front().answered;
            double stall = 0;
            for (const auto& ping : answered) {
                if (ping.sent < windowFrom) {
                    stall = std::max(stall, std::chrono::duration<double, std::milli>(
                                                std::min(ping.answered, windowBack) - ping.sent)
                                                .count());
                }
            }
            double windowStall = 0;
            for (const auto& ping : windowAnswered) {
                windowStall = std::max(windowStall, ping.milliseconds());
            }
            clicks.push_back(std::max(stall, windowStall));
            const std::optional<double> loop =
                longestLoopStretch(spied, pings.listening().value_or(launched));
            if (!loop) {
                state.SkipWithError("the started application's main thread was not timed");
                return false;
            }
            stalls.push_back(*loop);
            answering.push_back(
                std::chrono::duration<double, std::milli>(answered.front().answered - launched).count());
            settled.push_back(std::chrono::duration<double, std::milli>(ended - launched).count());
            mainCpu.push_back(cpu.first);
        }
        return true;
    };
    if (!start(false)) {
        return;
    }
    for (auto _ : state) {
        if (!start(true)) {
            break;
        }
    }
    state.counters["longest_stall_ms"] = stalls.empty() ? 0 : *std::max_element(stalls.begin(), stalls.end());
    state.counters["median_stall_ms"] = median(stalls);
    state.counters["greeting_longest_ms"] =
        greetings.empty() ? 0 : *std::max_element(greetings.begin(), greetings.end());
    state.counters["greeting_median_ms"] = median(greetings);
    state.counters["click_longest_ms"] = clicks.empty() ? 0 : *std::max_element(clicks.begin(), clicks.end());
    state.counters["click_median_ms"] = median(clicks);
    state.counters["answering_ms"] = median(answering);
    state.counters["settled_ms"] = median(settled);
    state.counters["main_cpu_ms"] = median(mainCpu);
    state.counters["files"] = shots * filesPerShot;
}

BENCHMARK(BM_FirstSaveAsStall)
    ->ArgName("shots")
    ->Arg(10)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_FirstWindowStall)
    ->ArgName("shots")
    ->Arg(10)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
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
BENCHMARK(BM_MonitoringOffStall)
    ->ArgName("shots")
    ->Arg(10)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_MonitoringOffWhileCatchingUpStall)
    ->ArgName("shots")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
// Section 0 shows the overview (the sidebar's badge counts), 1 All Files (its list counts).
BENCHMARK(BM_CopyCountedStall)
    ->ArgNames({"shots", "section"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    // Settings, presets and working copies go to folders of the benchmark's own.
    return BenchSupport::runWindowInPrivateHome<TimedApplication>(argc, argv);
}
