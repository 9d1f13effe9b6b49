/*
 * Builds the application around each test on a settings file in a temporary folder, makes and
 * saves documents, opens their windows and drives them, then tears it all down. SetUp and TearDown
 * bracket every test, and the document helpers rely on the members SetUp fills. Windows come from
 * the scene and are handed back only after their document's seeding has finished and the main
 * thread has been drained. The free helpers spin the event loop until a condition holds, type into
 * a table cell and search the log.
 */
#include "app/shell/tests/ShellFixture.h"

#include "app/document/SessionStatus.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/views/menus/FocusedDocument.h"
#include "app/views/tables/ShotlistOverviewModel.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "platform/log/LogStore.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QMenuBar>
#include <QTest>
#include <QThread>
#include <QUrl>

namespace ShellTesting {

// The order matters: the defaults file lives in the temporary folder, the app is built on the
// defaults, and the scene needs both the app and the shared controller.
void ShellTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    defaults = std::make_unique<Platform::UserDefaults>(folder.filePath(QStringLiteral("defaults.ini")));
    app = std::make_unique<Tessery::TesseryApp>(*defaults);
    controller = &Platform::DocumentController::shared();
    scene = std::make_unique<Tessery::DocumentScene>(*app, *controller);
}

// The controller is shared across tests, so every document it still holds is discarded before the
// app goes; otherwise the next test would find them.
void ShellTest::TearDown() {
    scene.reset();
    for (Platform::Document* document : controller->documents()) {
        controller->discard(*document);
    }
    app.reset();
}

Tessery::DocumentWindow& ShellTest::newWindow() {
    Tessery::DocumentWindow* window = scene->newDocument();
    EXPECT_NE(window, nullptr);
    // Callers take a reference, so a missing window throws rather than return; EXPECT_NE alone
    // would only record the failure.
    if (window == nullptr) {
        throw std::runtime_error("no window");
    }
    DocumentTesting::finish(window->document()->seeding());
    DocumentTesting::drainMainThread();
    // The views the tests look into are made in turns of their own.
    EXPECT_TRUE(waitUntil([&] { return window->isWhole(); }));
    return *window;
}

Tessery::DocumentWindow& ShellTest::frontWindow() {
    Tessery::DocumentWindow& window = newWindow();
    QApplication::setActiveWindow(&window);
    // The menus follow the front document once the scene's focused status is this window's
    // worker's status.
    EXPECT_TRUE(waitUntil([&] { return scene->focusedDocument().status() == &window.worker().status(); }));
    return window;
}

// Each shot is finished before the next is added, so three shots give a file holding exactly
// three. The document is discarded after saving, leaving only the file.
QString ShellTest::savedDocument(const QString& name, int shots) {
    Platform::Document* document = controller->newDocument();
    auto& shotlist = DocumentTesting::shotlist(document);
    DocumentTesting::finish(shotlist.seeding());
    for (int shot = 0; shot < shots; ++shot) {
        DocumentTesting::finish(shotlist.worker()->shotlist().addShot());
    }
    const QString path = folder.filePath(name);
    controller->saveAs(*document, path);
    controller->discard(*document);
    return path;
}

QString ShellTest::savedShoot(const QString& name, const QString& capture) {
    const QString path = savedDocument(name);
    EXPECT_TRUE(QDir().mkpath(capture + QStringLiteral("/A")));
    // The document is already discarded, so its saved database is opened directly to set the
    // capture folder and add shot "A".
    Platform::Sql::DatabaseQueue document(path, Keelstone::SessionRepository::configuration());
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(capture), std::nullopt, document);
    document.write([](Platform::Sql::Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('A', 0)"));
    });
    return path;
}

Tessery::ShotlistOverviewView* ShellTest::shownOverview(Tessery::DocumentWindow& window, int shots) {
    // A window just opened makes its views in turns.
    EXPECT_TRUE(waitUntil([&] { return window.isWhole(); }));
    // Adding a shot selects it: the overview comes back.
    window.worker().window().setNavigation(
        Tessery::ContentViewSelection::section(Tessery::ContentViewSelection::Kind::overview));
    auto* overview = window.findChild<Tessery::ShotlistOverviewView*>();
    EXPECT_NE(overview, nullptr);
    if (overview != nullptr) {
        EXPECT_TRUE(waitUntil([&] { return overview->model()->rowCount() == shots; }));
    }
    return overview;
}

std::vector<TessUI::Dialogs::Alert> ShellTest::openThroughTheMenu(const QString& path) {
    Tessery::DocumentWindow& window = newWindow();
    std::vector<TessUI::Dialogs::Alert> shown;
    // The override lasts until this function returns, so any dialog raised by the menu action goes
    // to these answers.
    const TessUI::Dialogs::ScopedDialogOverride dialogs(openingAnswers(path, shown));
    QAction* open = window.menuBar()->findChild<QAction*>(QStringLiteral("file_open"));
    EXPECT_NE(open, nullptr);
    if (open != nullptr) {
        open->trigger();
    }
    return shown;
}

TessUI::Dialogs::Handlers ShellTest::openingAnswers(const QString& path,
                                                    std::vector<TessUI::Dialogs::Alert>& shown) {
    TessUI::Dialogs::Handlers handlers;
    // Captures `shown` by reference: the handlers must not outlive the caller's vector.
    handlers.showAlert = [&shown](QWidget*, const TessUI::Dialogs::Alert& alert) { shown.push_back(alert); };
    handlers.openFile = [path](QWidget*, const TessUI::Dialogs::FileRequest& request) {
        // Picks the request's first filter, so the request must carry at least one.
        return std::optional(TessUI::Dialogs::FileChoice{path, request.filters.front()});
    };
    return handlers;
}

void ShellTest::useEnvironment(const Tessery::DocumentEnvironment& environment) {
    // Only documents made after this call get the new type; documents that are already open keep
    // theirs.
    controller->setDocumentType(
        Tessery::ShotlistDocument::documentType(*defaults, app->presetManager(), environment));
}

// The condition is checked before any waiting, so a condition that already holds returns true at
// once. Between checks, events run for up to 20 ms and the thread then sleeps 5 ms.
bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QLineEdit* typeIntoCell(QAbstractItemView& table, const QModelIndex& cell, const QString& text) {
    // A double click: press and release, then the second press.
    const QPoint point = table.visualRect(cell).center();
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, point);
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, point);
    // The editor is looked up as the cell's index widget, so only a QLineEdit editor counts.
    auto* editor = qobject_cast<QLineEdit*>(table.indexWidget(cell));
    EXPECT_NE(editor, nullptr);
    if (editor == nullptr || !waitUntil([&] { return QApplication::focusWidget() == editor; })) {
        ADD_FAILURE() << "the cell's editor did not take the focus";
        return nullptr;
    }
    // Selecting everything first makes the typed text replace the cell's contents rather than add
    // to them.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    return editor;
}

bool logged(const QString& category, const QString& prefix) {
    // Returns on the first matching entry; an empty log gives false.
    for (const Platform::LogEntry& entry : Platform::LogStore::shared().entries()) {
        if (entry.category == category && entry.message.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

} // namespace ShellTesting
