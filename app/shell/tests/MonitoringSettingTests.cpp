#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/live/StorageCoordinator.h"
#include "app/settings/AdvancedPreferencesView.h"
#include "app/settings/DefaultsToggle.h"
#include "app/shell/DocumentScene.h"
#include "app/shell/DocumentWindow.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "ui_kit/ui_extensions/MessageBar.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>

namespace {

using Platform::Sql::Database;
using ShellTesting::ShellTest;

class MonitoringSettingTest : public ShellTest {
protected:
    // A saved document watching the folder "Capture" with shot "A", and the shot "Marker"
    // whose folder is not there (see eventsHandled()), in its window.
    Tessery::DocumentWindow& openShoot() {
        capture = folder.filePath(QStringLiteral("Capture"));
        const QString path = savedShoot(QStringLiteral("Shoot.shotlist"), capture);
        Platform::Sql::DatabaseQueue(path, Keelstone::SessionRepository::configuration())
            .write([](Database& db) {
                db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Marker', 0)"));
            });
        Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
        if (window == nullptr) {
            throw std::runtime_error("no window");
        }
        EXPECT_TRUE(ShellTesting::waitUntil([&] { return watching(*window, true); }));
        return *window;
    }

    void writeRaw(int number) const {
        QFile raw(capture + QStringLiteral("/A/A_%1.IIQ").arg(number, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write("raw");
    }

    static bool watching(Tessery::DocumentWindow& window, bool shotlistUpdates) {
        const auto watcher = window.worker().monitor().watch().coordinator();
        return watcher && watcher->isRunning() && watcher->shotlistUpdates() == shotlistUpdates &&
               !window.worker().monitor().backlog().catchingUp();
    }

    // Makes the folder of the shot "Marker" (or removes it) and waits until the watcher has
    // recorded that: it handles the capture folder's events in the order they happened, so
    // every event of what was done there before has been handled too.
    bool eventsHandled(Tessery::DocumentWindow& window) const {
        const QString marker = capture + QStringLiteral("/Marker");
        const auto recorded = [&] {
            return window.worker().dbQueue().read([](Database& db) {
                return db.fetchValue<std::int64_t>(
                    QStringLiteral("SELECT pathExists FROM shotURL JOIN shotlist ON shotlist.id = "
                                   "shotURL.shotlistID WHERE shotlist.name = 'Marker'"));
            });
        };
        const bool made = !QFileInfo(marker).isDir();
        // Read on the document's queue first, after the cache's rebuild under way, if any.
        if (recorded() != std::optional<std::int64_t>(made ? 0 : 1)) {
            return false;
        }
        if (made ? !QDir().mkpath(marker) : !QDir(marker).removeRecursively()) {
            return false;
        }
        return ShellTesting::waitUntil(
            [&] { return recorded() == std::optional<std::int64_t>(made ? 1 : 0); });
    }

    static std::int64_t stored(Tessery::DocumentWindow& window) {
        return window.worker().dbQueue().read([](Database& db) {
            return db
                .fetchValue<std::int64_t>(
                    QStringLiteral("SELECT count(*) FROM captureFile WHERE shotlistID IS NOT NULL"))
                .value_or(0);
        });
    }

    QString capture;
};

// Settings › Advanced › Monitor Capture Folder turned off and on again during a shoot:
// the files that arrived while it was off are counted once it is back on, also when it
// is turned off and on again at once; each change rebuilds the cache.
TEST_F(MonitoringSettingTest, FilesWrittenWhileMonitoringWasOffAreCountedOnceItIsBackOn) {
    Tessery::DocumentWindow& window = openShoot();
    Tessery::AdvancedPreferencesView advanced(*defaults);
    QCheckBox* monitor = advanced.liveFoldersToggle()->checkBox();
    ASSERT_TRUE(monitor->isChecked());
    Platform::LogCapture log(QStringLiteral("Tessery"));

    monitor->click();
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return watching(window, false); }));
    for (int number = 1; number <= 10; ++number) {
        writeRaw(number);
    }
    // Nothing is counted while it is off.
    ASSERT_TRUE(eventsHandled(window));
    EXPECT_EQ(stored(window), 0);

    monitor->click();
    EXPECT_TRUE(
        ShellTesting::waitUntil([&] { return stored(window) == 10 && watching(window, true); }, 20000));
    const auto rebuilds = [&] {
        return log.messages().count(
            QStringLiteral("Building shot location cache <private> folder observation"));
    };
    const qsizetype quickRebuilds = rebuilds();

    // Off and at once on again, files arriving in between: each change rebuilds.
    monitor->click();
    for (int number = 11; number <= 15; ++number) {
        writeRaw(number);
    }
    monitor->click();
    for (int number = 16; number <= 20; ++number) {
        writeRaw(number);
    }
    EXPECT_TRUE(
        ShellTesting::waitUntil([&] { return stored(window) == 20 && watching(window, true); }, 20000));
    EXPECT_TRUE(defaults->boolValue(QStringLiteral("enableLiveFolders")));
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return rebuilds() == quickRebuilds + 2; })) << rebuilds();
    // The log says what the catch-ups made up for.
    EXPECT_GE(log.messages().count(
                  QStringLiteral("Catching up with <private> after monitoring was turned back on")),
              1);
}

// File › Revert to Saved reads the document again, and catches up with what arrived
// since it was saved: the log says it reverted.
TEST_F(MonitoringSettingTest, TheCatchUpAfterRevertToSavedSaysSo) {
    Tessery::DocumentWindow& window = openShoot();
    DocumentTesting::finish(window.worker().shotlist().addShot());
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return window.document()->isEdited(); }));
    Platform::LogCapture log(QStringLiteral("Tessery"));
    const TessUI::Dialogs::ScopedDialogOverride answers(
        {.ask = [](QWidget*, const TessUI::Dialogs::Question&) { return std::optional<int>(0); }});
    auto* revert = window.menuBar()->findChild<QAction*>(QStringLiteral("file_revert"));
    ASSERT_NE(revert, nullptr);
    revert->trigger();
    Tessery::DocumentWindow* reverted = nullptr;
    ASSERT_TRUE(ShellTesting::waitUntil([&] {
        const auto windows = scene->windows();
        reverted = windows.size() == 1 && windows.front() != &window ? windows.front() : nullptr;
        return reverted != nullptr && watching(*reverted, true);
    }));
    EXPECT_TRUE(ShellTesting::waitUntil([&] {
        return log.messages().count(
                   QStringLiteral("Catching up with <private> after reverting to the saved document")) == 1;
    }));
}

// Files that arrive while the disk beneath the document is full are told once; once
// they are recorded, the window says so, so that the warning does not stand after the
// files were recorded. SQLite's page limit stands in for the full disk.
TEST_F(MonitoringSettingTest, FilesRecordedAfterADiskWasFullAreToldRecorded) {
    Tessery::DocumentWindow& window = openShoot();
    std::vector<TessUI::Dialogs::Alert> alerts;
    const TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) { alerts.push_back(alert); }});
    const auto limitPages = [&](bool full) {
        window.worker().dbQueue().writeWithoutTransaction([full](Database& db) {
            const std::int64_t pages =
                db.fetchValue<std::int64_t>(QStringLiteral("PRAGMA page_count")).value_or(0);
            db.execute(QStringLiteral("PRAGMA max_page_count = %1").arg(full ? pages : 1'000'000'000));
        });
    };
    limitPages(true);
    for (int number = 1; number <= 200; ++number) {
        writeRaw(number);
    }
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return !alerts.empty(); }, 20000));
    EXPECT_EQ(alerts.front().description, QStringLiteral("New capture files can’t be recorded."));
    EXPECT_LT(stored(window), 200);
    limitPages(false);
    // Good news needs no answer: it shows in the window's message bar, not in an alert.
    TessUI::MessageBar* bar = window.messageBar();
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return stored(window) == 200 && bar->isVisible(); }, 120000))
        << stored(window) << " " << bar->isVisible();
    EXPECT_EQ(bar->text(), QStringLiteral("New capture files are recorded again."));
    EXPECT_FALSE(bar->detail().isEmpty());
    EXPECT_EQ(alerts.size(), 1u);
}

} // namespace
