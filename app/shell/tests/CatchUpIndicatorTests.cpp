#include "app/document/SessionWorker.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QStringList>

namespace {

using Platform::Sql::Database;
using ShellTesting::ShellTest;

class CatchUpIndicatorTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        ShellTest::TearDown();
    }
};

// A saved document watching a capture folder with shot "A", to which `files` RAW files
// were added while it was closed: its window says how many files it is catching up
// with, counting down, and the sign goes once they are all written.
TEST_F(CatchUpIndicatorTest, theWindowShowsTheFilesItIsCatchingUpWithUntilTheyAreWritten) {
    constexpr int files = 1200;
    const QString path = savedDocument(QStringLiteral("Shoot.shotlist"));
    const QString capture = folder.filePath(QStringLiteral("Capture"));
    ASSERT_TRUE(QDir().mkpath(capture + QStringLiteral("/A")));
    {
        Platform::Sql::DatabaseQueue document(path, Keelstone::SessionRepository::configuration());
        Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                               QUrl::fromLocalFile(capture), std::nullopt, document);
        document.write([](Database& db) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('A', 0)"));
        });
    }
    for (int index = 1; index <= files; ++index) {
        QFile raw(capture + QStringLiteral("/A/A_%1.IIQ").arg(index, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write("raw");
    }

    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    auto* indicator = window->findChild<QLabel*>(QStringLiteral("catchUpIndicator"));
    ASSERT_NE(indicator, nullptr);
    // What the window showed after each report (the indicator hears them first).
    QStringList shown;
    const auto record = [&] { shown << (indicator->isVisibleTo(window) ? indicator->text() : QString()); };
    QObject::connect(&window->worker(), &Tessery::SessionWorker::pendingLiveEventsChanged, indicator, record);
    QObject::connect(&window->worker(), &Tessery::SessionWorker::catchingUpChanged, indicator, record);
    const auto stored = [&] {
        return window->worker().dbQueue().read([](Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM captureFile"))
                .value_or(0);
        });
    };
    ASSERT_TRUE(
        ShellTesting::waitUntil([&] { return stored() == files && !window->worker().catchingUp(); }, 120000));
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return !indicator->isVisibleTo(window); }));
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown.first(), QStringLiteral("Catching up…"));
    EXPECT_TRUE(shown.contains(QStringLiteral("Catching up: 1,200 files"))) << shown.join(u'|').toStdString();
    EXPECT_EQ(shown.last(), QString());
    // Counting down while it writes (a watcher replaced on the way starts its count
    // afresh, after the sign without a figure).
    int previous = files + 1;
    for (const QString& text : shown) {
        if (!text.startsWith(QStringLiteral("Catching up: "))) {
            previous = files + 1;
            continue;
        }
        const QString figure = text.mid(13).section(QLatin1Char(' '), 0, 0);
        const int count = QLocale().toInt(figure);
        EXPECT_EQ(text, QStringLiteral("Catching up: %1 %2")
                            .arg(figure, count == 1 ? QStringLiteral("file") : QStringLiteral("files")));
        EXPECT_LT(count, previous) << text.toStdString();
        previous = count;
    }
}

} // namespace
