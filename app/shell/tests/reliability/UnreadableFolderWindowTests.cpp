// A document window whose capture folder holds a shot folder that cannot be read (a dead
// network share; here a folder whose permissions bind even the superuser).
#include "app/document/worker/SessionWorker.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/testing/BindingPermissions.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStringList>
#include <algorithm>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <sys/stat.h>

namespace {

using Platform::Sql::Database;
using ShellTesting::ShellTest;

class UnreadableFolderWindowReliability : public ShellTest {
protected:
    void SetUp() override {
        // Before the application's threads, which keep the permissions of the thread that
        // starts them.
        m_permissions = std::make_unique<Testing::BindingPermissions>();
        if (!m_permissions->active()) {
            GTEST_SKIP() << "permissions cannot bind here";
        }
        ShellTest::SetUp();
        TessUI::Dialogs::Handlers handlers;
        handlers.showAlert = [this](QWidget*, const TessUI::Dialogs::Alert& alert) {
            alerts << alert.description + QLatin1Char('\n') + alert.failureReason;
        };
        handlers.ask = [this](QWidget*, const TessUI::Dialogs::Question& question) {
            questions << question.text;
            return std::optional<int>(1);
        };
        m_dialogs = std::make_unique<TessUI::Dialogs::ScopedDialogOverride>(handlers);
    }

    void TearDown() override {
        if (scene) {
            ShellTest::TearDown();
        }
        m_dialogs.reset();
        ::chmod(QFile::encodeName(capture() + QStringLiteral("/A")).constData(), 0755);
        m_permissions.reset();
    }

    QString capture() const { return folder.filePath(QStringLiteral("Capture")); }

    static void write(const QString& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("raw");
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime));
    }

    static std::int64_t count(Tessery::SessionWorker& worker, const QString& where) {
        return worker.dbQueue().read([&](Database& db) {
            return db
                .fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM captureFile WHERE ") + where)
                .value_or(-1);
        });
    }

    // `frames` frames of shot "A" and a loose file written into the capture folder and
    // counted by the document at `path`; `then` writes to it once they are.
    void countShoot(const QString& path, int frames, const std::function<void(Database&)>& then = {}) const {
        for (int index = 1; index <= frames; ++index) {
            write(capture() + QStringLiteral("/A/A_%1.IIQ").arg(index, 4, 10, QLatin1Char('0')));
        }
        write(capture() + QStringLiteral("/loose.IIQ"));
        Tessery::SessionWorker worker(QUrl::fromLocalFile(path), true);
        const std::shared_future<void> taken = worker.updateDatabaseURL(QUrl::fromLocalFile(path));
        ASSERT_TRUE(ShellTesting::waitUntil(
            [&] { return taken.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        ASSERT_TRUE(ShellTesting::waitUntil(
            [&] {
                return count(worker, QStringLiteral("1")) == frames + 1 &&
                       !worker.monitor().backlog().catchingUp();
            },
            30000));
        if (then) {
            worker.dbQueue().write(then);
        }
    }

    std::unique_ptr<Testing::BindingPermissions> m_permissions;
    std::unique_ptr<TessUI::Dialogs::ScopedDialogOverride> m_dialogs;
    QStringList alerts;
    QStringList questions;
};

// Five frames of shot "A" counted and rated, then their folder cannot be read: Index
// Capture Folder from the menu keeps their rows as they were, every column, asks nothing,
// and says in its alert that they were kept.
TEST_F(UnreadableFolderWindowReliability, indexKeepsEveryColumnOfTheRowsOfAFolderItCannotRead) {
    const QString path = savedShoot(QStringLiteral("Shoot.shotlist"), capture());
    // As their sidecars said when they were read.
    ASSERT_NO_FATAL_FAILURE(countShoot(path, 5, [](Database& db) {
        db.execute(QStringLiteral("UPDATE captureFile SET starRating = 3, colorTag = 4, exposureISO = 200, "
                                  "exposureAperture = 8, metadataSource = 'xmp' WHERE path LIKE 'A/%'"));
    }));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(capture() + QStringLiteral("/A")).constData(), 0), 0);
    const QString rated =
        QStringLiteral("path LIKE 'A/%' AND starRating = 3 AND colorTag = 4 AND exposureISO = 200 "
                       "AND exposureAperture = 8 AND metadataSource = 'xmp' AND shotlistId IS NOT NULL");

    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    // The catch-up at open leaves the folder out, and says so.
    ASSERT_TRUE(ShellTesting::waitUntil(
        [&] { return !alerts.isEmpty() && !window->worker().monitor().backlog().catchingUp(); }));
    ASSERT_EQ(count(window->worker(), rated), 5);
    alerts.clear();
    QAction* index = window->menuBar()->findChild<QAction*>(QStringLiteral("indexCaptureFolder"));
    ASSERT_NE(index, nullptr);
    // Enabled once the window has read the document's settings, which may come after the
    // catch-up on a loaded machine.
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return index->isEnabled(); }));
    index->trigger();
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return !alerts.isEmpty(); }, 10000))
        << questions.join(u'|').toStdString();
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return !window->worker().window().working(); }));
    EXPECT_EQ(alerts,
              QStringList{
                  QStringLiteral(
                      "Folders that could not be read were left out of the index: “%1” "
                      "(You don’t have permission to read it).\nThe 5 files counted in them are kept as they "
                      "were counted. Index Capture Folder counts them anew once they can "
                      "be read.")
                      .arg(capture() + QStringLiteral("/A"))})
        << alerts.join(u'|').toStdString();
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(count(window->worker(), rated), 5);
    EXPECT_EQ(count(window->worker(), QStringLiteral("1")), 6);
}

// Every comparison of the capture folder finds the folder it cannot read again and the
// document reports it each time; the window tells it once, as no one asked for it. Index
// Capture Folder, asked for twice from the menu, is answered twice.
TEST_F(UnreadableFolderWindowReliability, aComparisonsRepeatedFindingIsToldOnceAndEachRequestIsAnswered) {
    const QString path = savedShoot(QStringLiteral("Shoot.shotlist"), capture());
    ASSERT_NO_FATAL_FAILURE(countShoot(path, 1));
    ASSERT_EQ(::chmod(QFile::encodeName(capture() + QStringLiteral("/A")).constData(), 0), 0);

    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    Tessery::SessionWorker& worker = window->worker();
    ASSERT_TRUE(ShellTesting::waitUntil(
        [&] { return !alerts.isEmpty() && !worker.monitor().backlog().catchingUp(); }));
    ASSERT_EQ(alerts.size(), 1) << alerts.join(u'|').toStdString();
    const QString finding = alerts.front().section(u'\n', 0, 0);
    ASSERT_TRUE(finding.startsWith(QStringLiteral(
        "Folders that could not be read were left out while catching up with the capture folder")))
        << finding.toStdString();

    // A loss of events walks the folder again and finds it again: reported, not told.
    QSignalSpy reported(&worker, &Tessery::SessionWorker::operationWarning);
    worker.monitor().watch().coordinator()->rescan();
    ASSERT_TRUE(ShellTesting::waitUntil([&] {
        return std::any_of(reported.begin(), reported.end(), [&](const QList<QVariant>& warning) {
            return warning.at(0).toString() == finding;
        });
    }));
    EXPECT_EQ(alerts.size(), 1) << alerts.join(u'|').toStdString();

    // Each index the user asks for is answered, though it finds the same.
    QAction* index = window->menuBar()->findChild<QAction*>(QStringLiteral("indexCaptureFolder"));
    ASSERT_NE(index, nullptr);
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return index->isEnabled(); }));
    for (int asked = 1; asked <= 2; ++asked) {
        index->trigger();
        ASSERT_TRUE(ShellTesting::waitUntil([&] { return alerts.size() == 1 + asked; }, 10000)) << asked;
        ASSERT_TRUE(ShellTesting::waitUntil([&] { return !worker.window().working(); }));
        EXPECT_TRUE(alerts.back().startsWith(
            QStringLiteral("Folders that could not be read were left out of the index: ")))
            << alerts.back().toStdString();
    }
    EXPECT_EQ(alerts.count(alerts.back()), 2);
    EXPECT_TRUE(questions.isEmpty());
}

} // namespace
