#include "app/document/SessionWorker.h"
#include "app/live/StorageCoordinator.h"
#include "app/settings/AdvancedPreferencesView.h"
#include "app/settings/DefaultsToggle.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QThread>

namespace {

using Platform::Sql::Database;
using ShellTesting::ShellTest;

class MonitoringSettingTest : public ShellTest {
protected:
    // A saved document watching the folder "Capture" with shot "A", in its window.
    Tessery::DocumentWindow& openShoot() {
        capture = folder.filePath(QStringLiteral("Capture"));
        const QString path = savedShoot(QStringLiteral("Shoot.shotlist"), capture);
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
        const auto watcher = window.worker().captureFolderCoordinator();
        return watcher && watcher->isRunning() && watcher->shotlistUpdates() == shotlistUpdates &&
               !window.worker().catchingUp();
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
    QThread::msleep(300);
    ShellTesting::waitUntil([] { return false; }, 100);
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
}

} // namespace
