#include "app/data/AppDefaults.h"
#include "app/document/MetricsSettings.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/live/StorageCoordinator.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/views/menus/FocusedDocument.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/LogCapture.h"
#include "session_core/database/DocumentSettings.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using TessUI::Dialogs::Alert;
using TessUI::Dialogs::FileChoice;
using TessUI::Dialogs::FileRequest;

// The reason a refused write gives, as a full disk or a failing drive would.
const QString refusal = QStringLiteral("The disk refused the write");

// A document window with a capture folder holding one RAW file of the shot "Hero", an
// output folder, and the window in front, so the Shotlist menu acts on it.
class OperationFailureTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }

    Tessery::DocumentWindow& preparedWindow() {
        Tessery::DocumentWindow& window = newWindow();
        Tessery::SessionWorker& worker = window.worker();
        QDir().mkpath(folder.filePath(QStringLiteral("capture/Hero")));
        QDir().mkpath(folder.filePath(QStringLiteral("output")));
        DocumentTesting::writeFile(folder.filePath(QStringLiteral("capture/Hero/Hero_0001.IIQ")), "raw");
        using Settings = Keelstone::DocumentSettings;
        Settings::setFolder(&Settings::captureFolder,
                            QUrl::fromLocalFile(folder.filePath(QStringLiteral("capture"))), worker.baseURL(),
                            worker.dbQueue());
        Settings::setFolder(&Settings::outputFolder,
                            QUrl::fromLocalFile(folder.filePath(QStringLiteral("output"))), worker.baseURL(),
                            worker.dbQueue());
        worker.dbQueue().write([](Platform::Sql::Database& db) {
            db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('Hero')"));
            db.execute(QStringLiteral("INSERT INTO matchingPattern (name, pattern, isOutput, isWizard) "
                                      "VALUES ('Web', '{Filename}.jpg', 1, 0)"));
        });
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(waitUntil([&] {
            return scene->focusedDocument().status() == &worker.status() &&
                   menuItem(window, QStringLiteral("indexOutputFolder"))->isEnabled();
        }));
        return window;
    }

    static QAction* menuItem(Tessery::DocumentWindow& window, const QString& name) {
        auto* item = window.menuBar()->findChild<QAction*>(name);
        EXPECT_NE(item, nullptr) << name.toStdString();
        return item;
    }

    static bool sheetOpen(Tessery::DocumentWindow& window) {
        return window.sheets()->sheet(QStringLiteral("progress_sheet")) != nullptr;
    }
};

struct FailureCase {
    const char* item;
    // A trigger on the worker's connection that refuses the operation's write.
    const char* refusedWrite;
    QString alert;
    // What makes the operation write: the output lists are made again when missing.
    const char* before = "";
};

TEST_F(OperationFailureTest, aFailedOperationIsToldWithItsReasonAndItsSheetCloses) {
    Tessery::DocumentWindow& window = preparedWindow();
    Tessery::SessionWorker& worker = window.worker();
    const QString list = folder.filePath(QStringLiteral("shots.txt"));
    DocumentTesting::writeFile(list, "Detail\nPackshot\n");
    std::vector<Alert> alerts;
    TessUI::Dialogs::Handlers handlers;
    handlers.showAlert = [&](QWidget*, const Alert& alert) { alerts.push_back(alert); };
    handlers.openFile = [&](QWidget*, const FileRequest& request) {
        return std::optional<FileChoice>(FileChoice{list, request.filters.front()});
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    // The files are in the index and assigned, so each operation below has rows to write.
    DocumentTesting::finish(worker.indexing().indexCaptureFolder());
    ASSERT_TRUE(alerts.empty());

    const FailureCase cases[] = {
        {"indexCaptureFolder", "BEFORE INSERT ON captureFile", "The capture folder could not be indexed."},
        {"indexOutputFolder", "BEFORE INSERT ON outputFile", "The output folder could not be indexed.",
         "DELETE FROM outputFile"},
        {"readMetadata", "BEFORE UPDATE ON captureFile",
         "The metadata of the capture files could not be read."},
        {"reassignCaptureFiles", "BEFORE UPDATE ON captureFile",
         "The capture files could not be assigned to their shots."},
        {"importTextFile", "BEFORE INSERT ON shotlist", "The shotlist could not be imported."},
    };
    for (const FailureCase& example : cases) {
        SCOPED_TRACE(example.item);
        alerts.clear();
        worker.dbQueue().write([&](Platform::Sql::Database& db) {
            if (*example.before != '\0') {
                db.execute(QString::fromLatin1(example.before));
            }
            db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse %1 BEGIN SELECT RAISE(ABORT, '%2'); END")
                           .arg(QLatin1String(example.refusedWrite), refusal));
        });
        menuItem(window, QString::fromLatin1(example.item))->trigger();
        EXPECT_TRUE(waitUntil([&] { return !alerts.empty(); }));
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].description, example.alert);
        EXPECT_TRUE(alerts[0].failureReason.contains(refusal)) << alerts[0].failureReason.toStdString();
        EXPECT_EQ(alerts[0].title, QStringLiteral("Untitled"));
        // The sheet has closed and the window is free again.
        EXPECT_TRUE(waitUntil([&] { return !sheetOpen(window) && !worker.window().working(); }));
        worker.dbQueue().write(
            [](Platform::Sql::Database& db) { db.execute(QStringLiteral("DROP TRIGGER temp.refuse")); });
    }
}

// A capture folder chosen in Session Settings is stored and watched before the shot
// folders in it are looked up: when only that look-up fails, the user reads that the
// folder was changed, and the document holds and watches it.
TEST_F(OperationFailureTest, aCaptureFolderStoredWhoseShotFoldersCannotBeLookedUpIsToldAsChanged) {
    Tessery::DocumentWindow& window = preparedWindow();
    Tessery::SessionWorker& worker = window.worker();
    const QString chosen = folder.filePath(QStringLiteral("day2"));
    QDir().mkpath(chosen + QStringLiteral("/Hero"));
    std::vector<Alert> alerts;
    TessUI::Dialogs::Handlers handlers;
    handlers.showAlert = [&](QWidget*, const Alert& alert) { alerts.push_back(alert); };
    handlers.chooseFolder = [&](QWidget*, const FileRequest&) { return std::optional<QString>(chosen); };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    // The look-up stores the default capture pattern of a document that has none; the
    // disk refuses it.
    worker.dbQueue().write([&](Platform::Sql::Database& db) {
        db.execute(QStringLiteral("DELETE FROM matchingPattern WHERE isOutput = 0"));
        db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON matchingPattern BEGIN SELECT "
                                  "RAISE(ABORT, '%1'); END")
                       .arg(refusal));
    });
    menuItem(window, QStringLiteral("sessionSettings"))->trigger();
    QDialog* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = window.sheets()->sheet(QStringLiteral("settings_sheet"));
        return sheet != nullptr;
    }));
    auto* control = sheet->findChild<QWidget*>(QStringLiteral("capture_folder_control"));
    ASSERT_NE(control, nullptr);
    auto* popUp = control->findChild<QComboBox*>(QStringLiteral("path_control_popup"));
    ASSERT_NE(popUp, nullptr);
    emit popUp->activated(popUp->findText(QStringLiteral("Choose…")));
    ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].description,
              QStringLiteral("The capture folder was changed, but its shot folders could not be looked up."));
    EXPECT_TRUE(alerts[0].failureReason.contains(refusal)) << alerts[0].failureReason.toStdString();
    // It holds and watches the folder chosen.
    const auto watcher = worker.monitor().watch().coordinator();
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(QDir::cleanPath(watcher->captureFolder().toLocalFile()), QDir::cleanPath(chosen));
    const Keelstone::DocumentSettings settings = worker.dbQueue().read(
        [&](Platform::Sql::Database& db) { return Keelstone::DocumentSettings::find(db, worker.baseURL()); });
    ASSERT_TRUE(settings.captureFolder);
    EXPECT_EQ(QDir::cleanPath(settings.captureFolder->toLocalFile()), QDir::cleanPath(chosen));
    // A file arriving there, once the disk takes writes again, is counted.
    worker.dbQueue().write(
        [](Platform::Sql::Database& db) { db.execute(QStringLiteral("DROP TRIGGER temp.refuse")); });
    DocumentTesting::writeFile(chosen + QStringLiteral("/Hero/Hero_0002.IIQ"), "raw");
    EXPECT_TRUE(waitUntil([&] {
        return worker.dbQueue()
                   .read([](Platform::Sql::Database& db) {
                       return db.fetchValue<std::int64_t>(QStringLiteral(
                           "SELECT count(*) FROM captureFile WHERE path = 'Hero/Hero_0002.IIQ'"));
                   })
                   .value_or(0) == 1;
    }));
}

// A metrics server on loopback that takes the connection and never answers, or a port
// nobody listens on.
struct MetricsCase {
    const char* name;
    bool answersNothing;
};

TEST_F(OperationFailureTest, anUnreachableMetricsServerNeitherHoldsTheSheetNorFailsTheIndex) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(Tessery::MetricsSettings::tokenFilePath()).path()));
    QFile token(Tessery::MetricsSettings::tokenFilePath());
    ASSERT_TRUE(token.open(QIODevice::WriteOnly));
    token.write("token");
    token.close();
    ASSERT_TRUE(token.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    Tessery::DocumentWindow& window = preparedWindow();
    DocumentTesting::finish(window.worker().indexing().indexCaptureFolder());

    for (const MetricsCase example : {MetricsCase{"silent", true}, MetricsCase{"refused", false}}) {
        SCOPED_TRACE(example.name);
        auto server = std::make_unique<QTcpServer>();
        ASSERT_TRUE(server->listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const quint16 port = server->serverPort();
        if (!example.answersNothing) {
            server.reset();
        }
        Platform::UserDefaults::standard().setValue(Tessery::MetricsSettings::serverKey,
                                                    QStringLiteral("http://127.0.0.1:%1").arg(port));
        Platform::LogCapture log(QStringLiteral("Tessery"));

        menuItem(window, QStringLiteral("indexOutputFolder"))->trigger();
        EXPECT_TRUE(waitUntil([&] { return sheetOpen(window) || !window.worker().window().working(); }));
        // The index commits and the sheet closes while the server says nothing.
        EXPECT_TRUE(
            waitUntil([&] { return !sheetOpen(window) && !window.worker().window().working(); }, 20000));
        // The failed post is logged as the indexing's failure once the server has said
        // so; the index stays committed.
        const auto failures = [&] {
            return log.messages().count(QStringLiteral("Error indexing output folder: <private>"));
        };
        if (example.answersNothing) {
            EXPECT_EQ(failures(), 0);
            // The server goes; the post fails at once.
            server.reset();
        }
        EXPECT_TRUE(waitUntil([&] { return failures() == 1; }, 20000));
    }
}

} // namespace
