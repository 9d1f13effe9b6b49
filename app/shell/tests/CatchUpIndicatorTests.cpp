#include "app/document/worker/SessionWorker.h"
#include "app/shell/ContentView.h"
#include "app/shell/DetailColumn.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/status/CatchUpIndicator.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QStringList>
#include <QThread>
#include <future>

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
    const QString capture = folder.filePath(QStringLiteral("Capture"));
    const QString path = savedShoot(QStringLiteral("Shoot.shotlist"), capture);
    for (int index = 1; index <= files; ++index) {
        QFile raw(capture + QStringLiteral("/A/A_%1.IIQ").arg(index, 4, 10, QLatin1Char('0')));
        ASSERT_TRUE(raw.open(QIODevice::WriteOnly));
        raw.write("raw");
    }

    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    // Under the detail column's view, which is made at once when asked for.
    window->contentView()->detail()->view();
    auto* indicator = window->findChild<QLabel*>(QStringLiteral("catchUpIndicator"));
    ASSERT_NE(indicator, nullptr);
    // What the sign said after each report (the indicator hears them first); it shows
    // only once the work has waited a moment.
    QStringList shown;
    const auto record = [&] { shown << indicator->text(); };
    QObject::connect(&window->worker().monitor().backlog(), &Tessery::LiveBacklog::pendingLiveEventsChanged,
                     indicator, record);
    QObject::connect(&window->worker().monitor().backlog(), &Tessery::LiveBacklog::catchingUpChanged,
                     indicator, record);
    const auto stored = [&] {
        return window->worker().dbQueue().read([](Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM captureFile"))
                .value_or(0);
        });
    };
    ASSERT_TRUE(ShellTesting::waitUntil(
        [&] { return stored() == files && !window->worker().monitor().backlog().catchingUp(); }, 120000));
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return !indicator->isVisibleTo(window); }));
    // The sign goes up before the folder is compared, then counts down from every file
    // found and goes only once they are all written: never hidden on the way, never
    // counting up, the walk made once.
    const std::string sequence = shown.join(u'|').toStdString();
    while (!shown.isEmpty() && shown.last().isEmpty()) {
        shown.removeLast();
    }
    ASSERT_GE(shown.size(), 2) << sequence;
    EXPECT_EQ(shown[0], QStringLiteral("Catching up…")) << sequence;
    EXPECT_EQ(shown[1], QStringLiteral("Catching up: 1,200 files")) << sequence;
    int previous = files + 1;
    for (qsizetype index = 1; index < shown.size(); ++index) {
        const QString& text = shown[index];
        // Once everything found is written, the sign without a figure until the end.
        if (text == QStringLiteral("Catching up…")) {
            EXPECT_EQ(index, shown.size() - 1) << sequence;
            continue;
        }
        ASSERT_TRUE(text.startsWith(QStringLiteral("Catching up: "))) << sequence;
        const QString figure = text.mid(13).section(QLatin1Char(' '), 0, 0);
        const int count = QLocale().toInt(figure);
        EXPECT_EQ(text, QStringLiteral("Catching up: %1 %2")
                            .arg(figure, count == 1 ? QStringLiteral("file") : QStringLiteral("files")));
        EXPECT_LT(count, previous) << sequence;
        previous = count;
    }
}

// Counts the times the sign appeared.
class ShowCounter : public QObject {
public:
    explicit ShowCounter(QWidget& widget) { widget.installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            ++shows;
        }
        return false;
    }
};

// Files arriving one at a time are each written at once: the sign never flashes. Work
// that waits (the writer held by a long operation) raises it after a moment, counting
// the RAW files waiting, each with its sidecar and its several events once.
TEST_F(CatchUpIndicatorTest, TheSignShowsOnlyForWorkThatWaitsAndCountsFilesNotEvents) {
    const QString capture = folder.filePath(QStringLiteral("Capture"));
    const QString path = savedShoot(QStringLiteral("Shoot.shotlist"), capture);
    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    window->show();
    Tessery::SessionWorker& worker = window->worker();
    // Under the detail column's view, which is made at once when asked for.
    window->contentView()->detail()->view();
    auto* indicator = window->findChild<QLabel*>(QStringLiteral("catchUpIndicator"));
    ASSERT_NE(indicator, nullptr);
    ASSERT_TRUE(ShellTesting::waitUntil(
        [&] { return worker.monitor().watch().coordinator() && !worker.monitor().backlog().catchingUp(); }));
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return !indicator->isVisible(); }));
    const auto stored = [&] {
        return worker.dbQueue().read([](Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM captureFile"))
                .value_or(0);
        });
    };
    const auto write = [&](const QString& name, const QByteArray& contents) {
        QFile file(capture + QStringLiteral("/A/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    };
    ShowCounter counter(*indicator);
    // The first report of work after none leaves the sign hidden: it never shows at once.
    int reportsWithWork = 0;
    int shownAtOnce = 0;
    bool idle = true;
    QObject::connect(&worker.monitor().backlog(), &Tessery::LiveBacklog::pendingLiveEventsChanged, indicator,
                     [&](int count) {
                         if (count > 0 && idle) {
                             ++reportsWithWork;
                             shownAtOnce += indicator->isVisible() ? 1 : 0;
                         }
                         idle = count == 0;
                     });

    for (int index = 1; index <= 5; ++index) {
        write(QStringLiteral("A_%1.IIQ").arg(index, 4, 10, QLatin1Char('0')), "raw");
        // Written and announced as done: the next file is work after none.
        ASSERT_TRUE(ShellTesting::waitUntil([&] {
            return stored() == index && idle && worker.monitor().backlog().pendingLiveEvents() == 0;
        }));
    }
    EXPECT_GT(reportsWithWork, 0);
    EXPECT_EQ(counter.shows, 0);
    EXPECT_EQ(shownAtOnce, 0);

    // The writer held: 20 RAW files with their sidecars wait.
    std::promise<void> holding;
    std::promise<void> release;
    auto hold = std::async(std::launch::async, [&] {
        worker.dbQueue().write([&](Database&) {
            holding.set_value();
            release.get_future().wait();
        });
    });
    holding.get_future().wait();
    QElapsedTimer waiting;
    waiting.start();
    for (int index = 11; index <= 30; ++index) {
        const QString stem = QStringLiteral("A_%1").arg(index, 4, 10, QLatin1Char('0'));
        write(stem + QStringLiteral(".IIQ"), "raw");
        write(stem + QStringLiteral(".xmp"), "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>");
    }
    const bool counted = ShellTesting::waitUntil([&] {
        return indicator->text() == QStringLiteral("Catching up: 20 files") && indicator->isVisible();
    });
    const qint64 shownAfter = waiting.elapsed();
    release.set_value();
    hold.get();
    EXPECT_TRUE(counted) << indicator->text().toStdString();
    EXPECT_GE(shownAfter, Tessery::CatchUpIndicator::appearDelay.count());
    EXPECT_EQ(counter.shows, 1);
    EXPECT_EQ(shownAtOnce, 0);
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return stored() == 25 && !indicator->isVisible(); }, 20000));
    EXPECT_EQ(worker.monitor().backlog().pendingLiveEvents(), 0);
}

} // namespace
