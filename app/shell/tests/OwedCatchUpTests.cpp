#include "app/document/DocumentEnvironment.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/live/StorageCoordinator.h"
#include "app/settings/AdvancedPreferencesView.h"
#include "app/settings/DefaultsToggle.h"
#include "app/shell/DocumentScene.h"
#include "app/shell/DocumentWindow.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <ostream>
#include <string>

namespace {

using Platform::Sql::Database;
using ShellTesting::ShellTest;

// A shoot whose files were counted and saved, closed; then re-rated at some moment while
// nobody read them, and opened again with monitoring on through the real window.
class OwedCatchUpTest : public ShellTest {
public:
    static constexpr int files = 40;

    void SetUp() override {
        ShellTest::SetUp();
        Tessery::DocumentEnvironment environment;
        environment.clock = &clock;
        useEnvironment(environment);
        capture = folder.filePath(QStringLiteral("Capture"));
        document = savedShoot(QStringLiteral("Shoot.shotlist"), capture);
        Tessery::DocumentWindow& window = open(true);
        for (int number = 1; number <= files; ++number) {
            write(raw(number), "raw");
        }
        // Each file is seen created, then written: the save waits for the second, or the
        // watcher edits the document again after it and the close would ask.
        ASSERT_TRUE(ShellTesting::waitUntil(
            [&] {
                return counted(window, 3) == files && !window.worker().monitor().backlog().catchingUp() &&
                       window.worker().monitor().backlog().pendingLiveEvents() == 0;
            },
            20000));
        ASSERT_EQ(rated(window, 0), files);
        ASSERT_TRUE(scene->save(window));
        // Whatever the watcher still writes is saved with the rest.
        TessUI::Dialogs::Handlers handlers;
        handlers.ask = [](QWidget*, const TessUI::Dialogs::Question&) { return std::optional<int>(0); };
        const TessUI::Dialogs::ScopedDialogOverride saveIfAsked(handlers);
        ASSERT_TRUE(scene->closeDocument(window));
    }

    void TearDown() override {
        Tessery::StorageCoordinator::setCatchUpComparedHookForTesting(nullptr);
        ShellTest::TearDown();
    }

    static QString raw(int number) {
        return QStringLiteral("A/A_%1.IIQ").arg(number, 4, 10, QLatin1Char('0'));
    }

    void write(const QString& relative, const QByteArray& contents) const {
        QFile file(capture + QLatin1Char('/') + relative);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // Every file given `rating` in its XMP sidecar, as a raw converter writes it.
    void rateAll(int rating) const {
        for (int number = 1; number <= files; ++number) {
            write(raw(number).replace(QStringLiteral(".IIQ"), QStringLiteral(".xmp")),
                  QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                                 "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                                 "<rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                                 "<xmp:Rating>%1</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta>")
                      .arg(rating)
                      .toUtf8());
        }
    }

    // Settings › Advanced › Monitor Capture Folder.
    void setMonitoring(bool on) const {
        const Tessery::AdvancedPreferencesView advanced(*defaults);
        QCheckBox* toggle = advanced.liveFoldersToggle()->checkBox();
        if (toggle->isChecked() != on) {
            toggle->click();
        }
    }

    // The document in its window, once its watcher runs as monitoring says and, when
    // `settled`, has caught up.
    Tessery::DocumentWindow& open(bool settled) {
        Tessery::DocumentWindow* window = scene->openPath(document, nullptr);
        if (window == nullptr) {
            throw std::runtime_error("no window");
        }
        const bool monitoring = defaults->boolValue(QStringLiteral("enableLiveFolders"));
        EXPECT_TRUE(ShellTesting::waitUntil([&] {
            const auto watcher = window->worker().monitor().watch().coordinator();
            return watcher && watcher->isRunning() && watcher->shotlistUpdates() == monitoring &&
                   (!settled || (!window->worker().monitor().backlog().catchingUp() &&
                                 window->worker().monitor().backlog().pendingLiveEvents() == 0));
        }));
        return *window;
    }

    // How many of the counted files have `rating`.
    static std::int64_t rated(Tessery::DocumentWindow& window, int rating) {
        return window.worker().dbQueue().read([&](Database& db) {
            return db
                .fetchValue<std::int64_t>(
                    QStringLiteral("SELECT count(*) FROM captureFile WHERE starRating = ?"), {rating})
                .value_or(0);
        });
    }

    // How many of the counted files are `size` bytes long.
    static std::int64_t counted(Tessery::DocumentWindow& window, std::int64_t size) {
        return window.worker().dbQueue().read([&](Database& db) {
            return db
                .fetchValue<std::int64_t>(
                    QStringLiteral("SELECT count(*) FROM captureFile WHERE fileSize = ?"), {size})
                .value_or(0);
        });
    }

    // A change of the user's, so that the document is saved with something to save.
    static void edit(Tessery::DocumentWindow& window) {
        DocumentTesting::finish(window.worker().shotlist().addShot());
        EXPECT_TRUE(ShellTesting::waitUntil([&] { return window.document()->isEdited(); }));
    }

    void saveAndClose(Tessery::DocumentWindow& window) const {
        ASSERT_TRUE(scene->save(window));
        ASSERT_TRUE(scene->closeDocument(window));
    }

    // Opened again with monitoring on: every file is read again and shows its new rating.
    void expectEveryFileRated(int rating) {
        setMonitoring(true);
        Tessery::DocumentWindow& window = open(false);
        EXPECT_TRUE(ShellTesting::waitUntil(
            [&] {
                return rated(window, rating) == files && !window.worker().monitor().backlog().catchingUp();
            },
            20000))
            << rated(window, rating) << " of " << files << " files have the rating " << rating;
    }

    QString capture;
    QString document;
};

// What a save could not catch up with is read at the next open, however the file's time
// moved on: re-rated while nobody read the files, then saved.
struct SavedOwing {
    const char* name;
    std::function<void(OwedCatchUpTest&)> run;
};

void PrintTo(const SavedOwing& example, std::ostream* out) {
    *out << example.name;
}

class SavedOwingTest : public OwedCatchUpTest, public ::testing::WithParamInterface<SavedOwing> {};

TEST_P(SavedOwingTest, IsReadAtTheNextOpen) {
    GetParam().run(*this);
    expectEveryFileRated(4);
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedOwingTest,
                         ::testing::Values(
                             // Rated while monitoring was off, saved before closing.
                             SavedOwing{"RatedWhileMonitoringWasOff",
                                        [](OwedCatchUpTest& test) {
                                            Tessery::DocumentWindow& window = test.open(true);
                                            test.setMonitoring(false);
                                            ASSERT_TRUE(ShellTesting::waitUntil([&] {
                                                const auto watcher =
                                                    window.worker().monitor().watch().coordinator();
                                                return watcher && !watcher->shotlistUpdates();
                                            }));
                                            test.rateAll(4);
                                            OwedCatchUpTest::edit(window);
                                            test.saveAndClose(window);
                                        }},
                             // Rated while closed, then opened once with monitoring off and saved.
                             SavedOwing{"RatedWhileClosedThenSavedWithMonitoringOff",
                                        [](OwedCatchUpTest& test) {
                                            test.rateAll(4);
                                            test.setMonitoring(false);
                                            Tessery::DocumentWindow& window = test.open(true);
                                            OwedCatchUpTest::edit(window);
                                            test.saveAndClose(window);
                                        }},
                             // The same twice: a save that still owes keeps what is owed.
                             SavedOwing{"RatedWhileClosedThenSavedTwiceWithMonitoringOff",
                                        [](OwedCatchUpTest& test) {
                                            test.rateAll(4);
                                            test.setMonitoring(false);
                                            for (int open = 0; open < 2; ++open) {
                                                Tessery::DocumentWindow& window = test.open(true);
                                                OwedCatchUpTest::edit(window);
                                                test.saveAndClose(window);
                                            }
                                        }}),
                         [](const ::testing::TestParamInfo<SavedOwing>& info) {
                             return std::string(info.param.name);
                         });

// Two copies of one document (the same identifier), each saved in its turn: the copy's
// save keeps a state of its own and leaves the first file's, so what the first still owed
// when it was saved (ratings changed while it was closed, saved with monitoring off) is
// read at its next open, though the copy, caught up, was saved an hour after the ratings.
TEST_F(OwedCatchUpTest, ACopySavedMeanwhileLeavesTheFirstFileWhatItOwes) {
    rateAll(4);
    setMonitoring(false);
    {
        Tessery::DocumentWindow& window = open(true);
        edit(window);
        saveAndClose(window);
    }
    clock.advance(std::chrono::hours(1));
    const QString copy = folder.filePath(QStringLiteral("Copy.shotlist"));
    ASSERT_TRUE(QFile::copy(document, copy));
    setMonitoring(true);
    {
        Tessery::DocumentWindow* window = scene->openPath(copy, nullptr);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(ShellTesting::waitUntil(
            [&] { return rated(*window, 4) == files && !window->worker().monitor().backlog().catchingUp(); },
            20000));
        edit(*window);
        saveAndClose(*window);
    }
    expectEveryFileRated(4);
}

// Quit while the catch-up after opening runs, answering Save: the quit asks once, saves
// once and quits, and what the catch-up had not written is read at the next open.
TEST_F(OwedCatchUpTest, AQuitDuringTheOpeningCatchUpSavesOnceAndLeavesTheRestOwed) {
    rateAll(4);
    // The catch-up waits, its comparison made, until the user has answered.
    std::promise<void> answered;
    const std::shared_future<void> released = answered.get_future().share();
    std::atomic<bool> compared{false};
    Tessery::StorageCoordinator::setCatchUpComparedHookForTesting([&compared, released] {
        compared = true;
        released.wait();
    });
    Tessery::DocumentWindow& window = open(false);
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return compared.load(); }));
    edit(window);

    int asked = 0;
    const TessUI::Dialogs::ScopedDialogOverride answers(
        {.ask = [&](QWidget*, const TessUI::Dialogs::Question& question) -> std::optional<int> {
            if (!question.text.startsWith(QStringLiteral("Do you want to save"))) {
                return std::nullopt;
            }
            // Save, then Don't Save should it ask again.
            if (++asked == 1) {
                answered.set_value();
                return 0;
            }
            return 1;
        }});
    EXPECT_TRUE(scene->quit());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(scene->windows().empty());
    if (asked == 0) {
        answered.set_value();
    }
    Tessery::StorageCoordinator::setCatchUpComparedHookForTesting(nullptr);

    expectEveryFileRated(4);
}

// A close whose Save does not happen (the file changed on disk and the user cancels)
// leaves the window open and watching: what arrived while the watch was held for the
// close is counted.
TEST_F(OwedCatchUpTest, ACloseThatDoesNotHappenGoesOnWatching) {
    Tessery::DocumentWindow& window = open(true);
    edit(window);
    {
        // Another program wrote the file since it was opened.
        QFile file(document);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    }
    const QString arrived = QStringLiteral("A/A_0100.IIQ");
    QStringList asked;
    const TessUI::Dialogs::ScopedDialogOverride answers(
        {.ask = [&](QWidget*, const TessUI::Dialogs::Question& question) -> std::optional<int> {
            asked << question.text;
            if (question.text.startsWith(QStringLiteral("Do you want to save"))) {
                return 0;
            }
            // Asked with the watch held: a frame arrives meanwhile.
            write(arrived, "raw");
            return question.cancelButton;
        }});
    EXPECT_FALSE(scene->closeDocument(window));
    ASSERT_EQ(asked.size(), 2) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(asked.last().contains(QStringLiteral("changed by another application")));
    ASSERT_EQ(scene->windows().size(), 1U);
    EXPECT_TRUE(ShellTesting::waitUntil([&] {
        const auto watcher = window.worker().monitor().watch().coordinator();
        return watcher && watcher->isRunning() && !window.worker().monitor().backlog().catchingUp() &&
               window.worker().dbQueue().read([&](Database& db) {
                   return db.fetchValue<std::int64_t>(
                       QStringLiteral("SELECT count(*) FROM captureFile WHERE path = ?"), {arrived});
               }) == std::optional<std::int64_t>(1);
    }));
    // And what arrives now is counted live.
    write(QStringLiteral("A/A_0101.IIQ"), "raw");
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return rated(window, 0) == files + 2; }));
}

} // namespace
