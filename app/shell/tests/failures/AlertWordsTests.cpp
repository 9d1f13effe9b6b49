// An alert reads as the application's sentence of what did not happen, then why in plain
// words, each a sentence ending with a full stop, then what to do: never the database's
// statement or result code, which the log keeps.
#include "app/data/AppDefaults.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/concurrency/ThreadRole.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/BindingPermissions.h"
#include "session_core/database/DocumentSettings.h"
#include "ui_kit/ui_extensions/Appearance.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using TessUI::Dialogs::Alert;

class AlertWords : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }

    static void expectSentences(const Alert& alert) {
        SCOPED_TRACE(alert.description.toStdString());
        for (const QString& part : {alert.failureReason, alert.recoverySuggestion}) {
            EXPECT_FALSE(part.isEmpty());
            EXPECT_TRUE(part.endsWith(u'.')) << part.toStdString();
            EXPECT_FALSE(part.contains(QStringLiteral("while executing"))) << part.toStdString();
            EXPECT_FALSE(part.contains(QStringLiteral("SQLite"))) << part.toStdString();
            EXPECT_FALSE(part.contains(QStringLiteral("not a database"))) << part.toStdString();
        }
    }
};

// File › Open of a file that is no shotlist says so, and what to open instead.
TEST_F(AlertWords, aFileThatIsNoShotlistIsToldSoWithWhatToOpen) {
    const QString notes = folder.filePath(QStringLiteral("notes.shotlist"));
    DocumentTesting::writeFile(notes, "just some text\n");
    std::vector<Alert> alerts;
    TessUI::Dialogs::Handlers handlers;
    handlers.showAlert = [&](QWidget*, const Alert& alert) { alerts.push_back(alert); };
    handlers.openFile = [&](QWidget*, const TessUI::Dialogs::FileRequest& request) {
        return std::optional<TessUI::Dialogs::FileChoice>({notes, request.filters.value(0)});
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    Tessery::DocumentWindow& window = frontWindow();
    auto* open = window.menuBar()->findChild<QAction*>(QStringLiteral("file_open"));
    ASSERT_NE(open, nullptr);
    open->trigger();
    ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].description, QStringLiteral("The document “notes.shotlist” couldn’t be opened."));
    EXPECT_TRUE(alerts[0].failureReason.startsWith(QStringLiteral("The file is not a shotlist document.")))
        << alerts[0].failureReason.toStdString();
    expectSentences(alerts[0]);
}

// An operation the database refused: the refusal's own words, as a sentence, without the
// statement that was refused.
TEST_F(AlertWords, aRefusedOperationIsToldWithoutTheStatementItRan) {
    Tessery::DocumentWindow& window = frontWindow();
    Tessery::SessionWorker& worker = window.worker();
    const QString capture = folder.filePath(QStringLiteral("capture"));
    QDir().mkpath(capture + QStringLiteral("/Hero"));
    DocumentTesting::writeFile(capture + QStringLiteral("/Hero/Hero_0001.IIQ"), "raw");
    using Settings = Keelstone::DocumentSettings;
    Settings::setFolder(&Settings::captureFolder, QUrl::fromLocalFile(capture), worker.baseURL(),
                        worker.dbQueue());
    worker.dbQueue().write([](Platform::Sql::Database& db) {
        db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON captureFile BEGIN SELECT "
                                  "RAISE(ABORT, 'the disk refused the write'); END"));
    });
    std::vector<Alert> alerts;
    const TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const Alert& alert) { alerts.push_back(alert); }});
    auto* index = window.menuBar()->findChild<QAction*>(QStringLiteral("indexCaptureFolder"));
    ASSERT_NE(index, nullptr);
    ASSERT_TRUE(waitUntil([&] { return index->isEnabled(); }));
    index->trigger();
    ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
    EXPECT_EQ(alerts[0].description, QStringLiteral("The capture folder could not be indexed."));
    EXPECT_EQ(alerts[0].failureReason, QStringLiteral("The disk refused the write."));
    EXPECT_FALSE(alerts[0].failureReason.contains(QStringLiteral("while executing")));
}

} // namespace

namespace {

// Saves each alert these words are shown in, as the real alert box draws it in the dark
// palette, for a person to look at; runs only when TESSERY_SCREENSHOT_DIR names a folder
// (under xvfb-run for real fonts; with QT_SCALE_FACTOR=2 for a high-density screen).
TEST_F(AlertWords, SaveForReview) {
    Platform::assertMainThread();
    const QString shots = qEnvironmentVariable("TESSERY_SCREENSHOT_DIR");
    if (shots.isEmpty()) {
        GTEST_SKIP() << "TESSERY_SCREENSHOT_DIR is not set";
    }
    QDir().mkpath(shots);
    TessUI::applyAppearance(*qApp);
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    int saved = 0;
    int asked = 0;
    // Each alert box, once it shows, is saved and dismissed; a question is cancelled.
    QTimer watch;
    watch.setInterval(50);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        if (box->objectName() == QStringLiteral("question")) {
            box->grab().save(QDir(shots).filePath(QStringLiteral("question-%1x.png").arg(scale)));
            ++asked;
            box->reject();
            return;
        }
        if (box->objectName() != QStringLiteral("alert")) {
            return;
        }
        box->grab().save(QDir(shots).filePath(QStringLiteral("alert-%1-%2x.png").arg(++saved).arg(scale)));
        box->done(QMessageBox::Ok);
    });
    watch.start();
    const QString notes = folder.filePath(QStringLiteral("notes.shotlist"));
    DocumentTesting::writeFile(notes, "just some text\n");
    const TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.openFile = [&](QWidget*, const TessUI::Dialogs::FileRequest& request) {
            return std::optional<TessUI::Dialogs::FileChoice>({notes, request.filters.value(0)});
        }});
    Tessery::DocumentWindow& window = frontWindow();
    window.menuBar()->findChild<QAction*>(QStringLiteral("file_open"))->trigger();
    EXPECT_TRUE(waitUntil([&] { return saved == 1; }));

    Tessery::SessionWorker& worker = window.worker();
    const QString capture = folder.filePath(QStringLiteral("capture"));
    QDir().mkpath(capture + QStringLiteral("/Hero"));
    DocumentTesting::writeFile(capture + QStringLiteral("/Hero/Hero_0001.IIQ"), "raw");
    using Settings = Keelstone::DocumentSettings;
    Settings::setFolder(&Settings::captureFolder, QUrl::fromLocalFile(capture), worker.baseURL(),
                        worker.dbQueue());
    worker.dbQueue().write([](Platform::Sql::Database& db) {
        db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON captureFile BEGIN SELECT "
                                  "RAISE(ABORT, 'the disk refused the write'); END"));
    });
    auto* index = window.menuBar()->findChild<QAction*>(QStringLiteral("indexCaptureFolder"));
    ASSERT_TRUE(waitUntil([&] { return index->isEnabled(); }));
    index->trigger();
    EXPECT_TRUE(waitUntil([&] { return saved == 2; }));
    // A setting the disk refuses, in the sheet in front.
    worker.dbQueue().write([](Platform::Sql::Database& db) {
        db.execute(
            QStringLiteral("CREATE TEMP TRIGGER refuseSettings BEFORE UPDATE ON documentSettings BEGIN "
                           "SELECT RAISE(ABORT, 'Read-only file system'); END"));
    });
    worker.window().setRaised(Tessery::WindowRequest::showSettings, true);
    QDialog* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        sheet = window.sheets()->sheet(QStringLiteral("settings_sheet"));
        return sheet != nullptr && sheet->isVisible();
    }));
    auto* box = sheet->findChild<QCheckBox*>(QStringLiteral("auto_metadata_switch"));
    ASSERT_NE(box, nullptr);
    box->click();
    EXPECT_TRUE(waitUntil([&] { return saved == 3; }));
    EXPECT_EQ(saved, 3);
    sheet->reject();

    // Index asking before it removes a counted file: the frame counted is gone, two others
    // are there.
    worker.dbQueue().write(
        [](Platform::Sql::Database& db) { db.execute(QStringLiteral("DROP TRIGGER temp.refuse")); });
    const auto counted = [&] {
        return worker.dbQueue().read([](Platform::Sql::Database& db) {
            return db.fetchOne(QStringLiteral("SELECT count(*) AS n FROM captureFile"))
                ->get<std::int64_t>(u"n");
        });
    };
    index->trigger();
    ASSERT_TRUE(waitUntil([&] { return counted() == 1 && !worker.window().working(); }));
    QFile::remove(capture + QStringLiteral("/Hero/Hero_0001.IIQ"));
    DocumentTesting::writeFile(capture + QStringLiteral("/Hero/Hero_0002.IIQ"), "raw");
    DocumentTesting::writeFile(capture + QStringLiteral("/Hero/Hero_0003.IIQ"), "raw");
    index->trigger();
    EXPECT_TRUE(waitUntil([&] { return asked == 1; }));

    // A setting the settings file cannot keep: a folder stands at its path.
    defaults->flush();
    QFile::remove(defaults->fileName());
    QDir().mkpath(defaults->fileName());
    defaults->setValue(QStringLiteral("showShotStatusText"), true);
    EXPECT_TRUE(waitUntil([&] { return saved == 4; }));
}

// A preference the settings file cannot keep is told once, in words that name the file
// and say what to do, over the Settings window the user clicked in; the clicks read back
// as made. Once the file takes a write again, a later failure is told again.
TEST_F(AlertWords, aSettingTheFileCannotKeepIsToldOnceNamingTheFile) {
    std::vector<Alert> alerts;
    const TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const Alert& alert) { alerts.push_back(alert); }});
    frontWindow();
    const QString path = defaults->fileName();
    defaults->flush();
    QFile::remove(path);
    ASSERT_TRUE(QDir().mkpath(path));
    QSignalSpy written(defaults.get(), &Platform::UserDefaults::fileWritten);
    QSignalSpy failed(defaults.get(), &Platform::UserDefaults::fileNotWritten);

    scene->showSettings();
    QCheckBox* box = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* toggle = top->findChild<QWidget*>(QStringLiteral("showShotStatusText"))) {
            box = toggle->findChild<QCheckBox*>(QStringLiteral("checkBox"));
        }
    }
    ASSERT_NE(box, nullptr);
    const bool before = box->isChecked();
    for (int click = 1; click <= 3; ++click) {
        box->click();
        defaults->flush();
        ASSERT_TRUE(waitUntil([&] { return failed.size() == click; }));
        DocumentTesting::drainMainThread();
    }
    EXPECT_EQ(defaults->boolValue(QStringLiteral("showShotStatusText")), !before);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].description, QStringLiteral("Your change to the settings couldn’t be saved."));
    EXPECT_EQ(alerts[0].failureReason,
              QStringLiteral("A folder stands where the settings file “%1” belongs.").arg(path));
    EXPECT_TRUE(alerts[0].recoverySuggestion.startsWith(QStringLiteral("Move that folder elsewhere.")))
        << alerts[0].recoverySuggestion.toStdString();
    expectSentences(alerts[0]);

    ASSERT_TRUE(QDir(path).removeRecursively());
    box->click();
    defaults->flush();
    ASSERT_TRUE(waitUntil([&] { return !written.isEmpty(); }));
    DocumentTesting::drainMainThread();
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    box->click();
    defaults->flush();
    EXPECT_TRUE(waitUntil([&] { return alerts.size() == 2u; }));
}

// Permissions that bind the test, the superuser too, from before the application's
// threads start, which keep the permissions of the thread that starts them.
class AlertWordsWithPermissions : public AlertWords {
protected:
    void SetUp() override {
        m_permissions = std::make_unique<Testing::BindingPermissions>();
        if (!m_permissions->active()) {
            GTEST_SKIP() << "permissions cannot bind here";
        }
        AlertWords::SetUp();
    }

    std::unique_ptr<Testing::BindingPermissions> m_permissions;
};

// What the system refused is told in plain words with what to do, never in its own
// ("Permission denied"): a shot list the user may not read, through File › Import.
TEST_F(AlertWordsWithPermissions, aShotListTheUserMayNotReadIsToldInPlainWords) {
    std::vector<Alert> alerts;
    const QString list = folder.filePath(QStringLiteral("shots.txt"));
    DocumentTesting::writeFile(list, "Hero\n");
    ASSERT_EQ(::chmod(QFile::encodeName(list).constData(), 0), 0);
    const TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const Alert& alert) { alerts.push_back(alert); },
         .openFile =
             [&](QWidget*, const TessUI::Dialogs::FileRequest& request) {
                 return std::optional<TessUI::Dialogs::FileChoice>({list, request.filters.value(0)});
             }});
    Tessery::DocumentWindow& window = frontWindow();
    window.menuBar()->findChild<QAction*>(QStringLiteral("importTextFile"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return !alerts.empty(); }));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].description, QStringLiteral("The shotlist could not be imported."));
    // What to do stands in its own paragraph, below why.
    EXPECT_EQ(
        alerts[0].failureReason,
        QStringLiteral("The file “shots.txt” couldn’t be opened. You don’t have permission to read it.\n\n"
                       "Make it readable for you, or ask its owner to, then try again."));
}

// A document File › Open cannot read: why in plain words, never the system's own, and what
// to do.
struct UnreadableDocument {
    const char* name;
    // Makes what stands at `path`.
    void (*make)(const QString& path);
    // The errno whose words the system would give.
    int error;
};

void PrintTo(const UnreadableDocument& document, std::ostream* out) {
    *out << document.name;
}

class AlertWordsOpening : public AlertWordsWithPermissions,
                          public ::testing::WithParamInterface<UnreadableDocument> {};

TEST_P(AlertWordsOpening, aDocumentThatCannotBeReadIsToldInPlainWordsWithWhatToDo) {
    const QString path = folder.filePath(QStringLiteral("Shoot.shotlist"));
    GetParam().make(path);
    const std::vector<Alert> alerts = openThroughTheMenu(path);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].description, QStringLiteral("The document “Shoot.shotlist” couldn’t be opened."));
    const QString system = QString::fromLocal8Bit(std::strerror(GetParam().error));
    EXPECT_FALSE(alerts[0].failureReason.contains(system, Qt::CaseInsensitive))
        << alerts[0].failureReason.toStdString();
    expectSentences(alerts[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, AlertWordsOpening,
    ::testing::Values(UnreadableDocument{"unreadable",
                                         [](const QString& path) {
                                             DocumentTesting::writeFile(path, "shots");
                                             ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0), 0);
                                         },
                                         EACCES},
                      // A link to itself.
                      UnreadableDocument{"linkLoop",
                                         [](const QString& path) { ASSERT_TRUE(QFile::link(path, path)); },
                                         ELOOP}),
    [](const ::testing::TestParamInfo<UnreadableDocument>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// A document another program left in write-ahead-log mode, with a file of the two it
// keeps beside it that the user may not read: the alert names that file and says what
// to do, never SQLite's "unable to open database file", which the log keeps.
struct UnreadableCompanion {
    const char* name;
    const char* suffix;
};

void PrintTo(const UnreadableCompanion& companion, std::ostream* out) {
    *out << companion.name;
}

class AlertWordsOpeningCompanions : public AlertWordsWithPermissions,
                                    public ::testing::WithParamInterface<UnreadableCompanion> {};

TEST_P(AlertWordsOpeningCompanions, aFileBesideTheDocumentThatCannotBeReadIsNamedWithWhatToDo) {
    const QString path = savedDocument(QStringLiteral("Shoot.shotlist"), 2);
    {
        DocumentTesting::LogWriter writer(path);
        writer.kill();
    }
    const QString companion = path + QString::fromLatin1(GetParam().suffix);
    ASSERT_TRUE(QFile::exists(companion));
    ASSERT_EQ(::chmod(QFile::encodeName(companion).constData(), 0), 0);
    const Platform::LogCapture log;
    const std::vector<Alert> alerts = openThroughTheMenu(path);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0].description, QStringLiteral("The document “Shoot.shotlist” couldn’t be opened."));
    EXPECT_EQ(alerts[0].failureReason.toStdString(),
              QStringLiteral("You don’t have permission to read “Shoot.shotlist%1”, which belongs with "
                             "“Shoot.shotlist” in its folder.")
                  .arg(QString::fromLatin1(GetParam().suffix))
                  .toStdString());
    EXPECT_EQ(alerts[0].recoverySuggestion.toStdString(),
              "Make it readable for you, or ask its owner to, then try again.");
    expectSentences(alerts[0]);
    const QStringList logged = log.messages().filter(QStringLiteral("Failed to open"));
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("unable to open database file")))
        << logged[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Companions, AlertWordsOpeningCompanions,
                         ::testing::Values(UnreadableCompanion{"log", "-wal"},
                                           UnreadableCompanion{"sharedMemory", "-shm"}),
                         [](const ::testing::TestParamInfo<UnreadableCompanion>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
