/*
 * Drives a document window's file commands end to end through ShellTest's scene and controller:
 * report export, closing with unsaved edits, Save As, opening, text import and closing while work
 * is pending. ScopedDialogOverride replaces dialogs with handlers, and ScopedRevealOverride
 * replaces file-manager reveals, so each test scripts the user's answers and reads back what was
 * asked and what was revealed. Results are awaited with ShellTesting::waitUntil, because the
 * worker's writes and the window's reactions arrive through the event loop. Each override lasts
 * only for its scope, which in the looping tests is a single case.
 */
#include "app/data/AppDefaults.h"
#include "app/document/FileManagerReveal.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/DocumentSheets.h"
#include "app/shell/tests/SaveDialogUser.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/log/LogCapture.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QTreeView>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using ShellTesting::ShellTest;
using TessUI::Dialogs::FileChoice;
using TessUI::Dialogs::FileRequest;

class CommandTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // With guided import off, a new window does not raise presentWizard, so no wizard sheet
        // stands over the commands under test.
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }

    // A window whose document has one shot, so it is edited.
    Tessery::DocumentWindow& editedWindow() {
        Tessery::DocumentWindow& window = newWindow();
        DocumentTesting::finish(window.worker().shotlist().addShot());
        // The edited state is awaited rather than asserted, since it may follow the added shot
        // only after further events.
        EXPECT_TRUE(ShellTesting::waitUntil([&] { return window.document()->isEdited(); }));
        return window;
    }
};

// Each of the three offered formats is picked in turn by its filter's index. The saved file gets
// that filter's extension and holds the report representation at the same index, so the order of
// the filters and the order of transferRepresentation must agree.
TEST_F(CommandTest, aReportSavedThroughTheDialogHasTheChosenFormat) {
    Tessery::DocumentWindow& window = editedWindow();
    Tessery::SessionWorker& worker = window.worker();
    const QStringList extensions{"csv", "tsv", "md"};
    for (int format = 0; format < extensions.size(); ++format) {
        SCOPED_TRACE(extensions.at(format).toStdString());
        std::optional<FileRequest> asked;
        const QString path = folder.filePath(QStringLiteral("Export %1").arg(format));
        TessUI::Dialogs::Handlers handlers;
        handlers.saveFile = [&](QWidget*, const FileRequest& request) {
            asked = request;
            // The path has no extension, so the extension of the saved file can only come from the
            // chosen filter.
            return std::optional<FileChoice>(FileChoice{path, request.filters.at(format)});
        };
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
        std::optional<QUrl> revealed;
        const Tessery::ScopedRevealOverride reveal([&](const QUrl& url) { revealed = url; });

        Platform::assertMainThread();
        DocumentTesting::finish(worker.reports().prepareShotlistReport());
        // The reveal comes after the write, so waiting for it is what lets the file be read back
        // below.
        ASSERT_TRUE(ShellTesting::waitUntil([&] { return revealed.has_value(); }));
        ASSERT_TRUE(asked.has_value());
        EXPECT_EQ(asked->suggestedName, QStringLiteral("Shotlist Report"));
        EXPECT_EQ(asked->filters.size(), 3);
        const QString saved = path + QLatin1Char('.') + extensions.at(format);
        EXPECT_EQ(revealed->toLocalFile(), saved);
        EXPECT_EQ(DocumentTesting::readFile(saved), worker.reports()
                                                        .shotlistReport()
                                                        ->transferRepresentation()
                                                        .at(static_cast<std::size_t>(format))
                                                        .convert());
        // The exporter's request is lowered once the export is done.
        EXPECT_FALSE(worker.window().raised(Tessery::WindowRequest::presentReportExporter));
    }
}

// A folder that does not exist makes the write fail. The alert is titled with the document's
// display name, nothing is revealed, and the prepared report is kept rather than dropped.
TEST_F(CommandTest, aReportThatCannotBeSavedReachesTheAlertAndStaysPrepared) {
    Tessery::DocumentWindow& window = editedWindow();
    std::optional<TessUI::Dialogs::Alert> shown;
    TessUI::Dialogs::Handlers handlers;
    handlers.saveFile = [&](QWidget*, const FileRequest& request) {
        return std::optional<FileChoice>(
            FileChoice{folder.filePath(QStringLiteral("missing/Report.csv")), request.filters.front()});
    };
    handlers.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) { shown = alert; };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    bool revealed = false;
    const Tessery::ScopedRevealOverride reveal([&](const QUrl&) { revealed = true; });

    Platform::assertMainThread();
    DocumentTesting::finish(window.worker().reports().prepareShotlistReport());
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return shown.has_value(); }));
    // Told by the document's window, saying what did not happen and the file's reason.
    EXPECT_EQ(shown->title, window.document()->displayName());
    EXPECT_EQ(shown->description, QStringLiteral("The report could not be exported."));
    // The failure reason names the file in curly quotes, without its folder.
    EXPECT_TRUE(shown->failureReason.contains(QStringLiteral("“Report.csv”")))
        << shown->failureReason.toStdString();
    EXPECT_FALSE(revealed);
    EXPECT_NE(window.worker().reports().shotlistReport(), nullptr);
}

// A saveFile handler that returns an empty optional stands for Cancel. The request flag is still
// lowered, and no file with "Report" in its name appears in the test folder.
TEST_F(CommandTest, cancellingTheReportDialogWritesNothing) {
    Tessery::DocumentWindow& window = editedWindow();
    bool asked = false;
    TessUI::Dialogs::Handlers handlers;
    handlers.saveFile = [&](QWidget*, const FileRequest&) {
        asked = true;
        return std::optional<FileChoice>();
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    Platform::assertMainThread();
    DocumentTesting::finish(window.worker().reports().prepareShotlistReport());
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return asked; }));
    EXPECT_FALSE(window.worker().window().raised(Tessery::WindowRequest::presentReportExporter));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).filter(QStringLiteral("Report")).size(), 0);
}

// The file the user is asked about is the file written: a name typed without its
// extension takes the chosen type's, one typed with another offered type's extension is
// saved in that type.
TEST_F(CommandTest, aReportNameTypedWithoutItsExtensionIsAskedAboutBeforeItsFileIsReplaced) {
    Platform::assertMainThread();
    // In each case, typed is the name entered into the real save dialog, filter is the type picked
    // there, existing is the file already in the home folder under the name the save resolves to,
    // and replace is the answer to the one question. For example, {"Mine", 1, "Mine.tsv", true}
    // has no extension typed and picks filter 1 (tsv), so Mine.tsv is asked about, replaced and
    // written in format 1. {"Mine.csv", 1, ...} picks tsv, yet csv is written.
    const struct {
        const char* typed;
        std::optional<int> filter; // the file type the user picks; none keeps the first
        const char* existing;      // in the home folder, where the dialog opens
        bool replace;
        std::optional<int> written = std::nullopt; // the format written; none: the picked one
        const char* beside = nullptr; // there under the name as typed, neither asked about nor touched
    } cases[] = {
        // Another offered type's extension over the picked one.
        {"Mine.csv", 1, "Mine.csv", true, 0},
        {"Mine.csv", 1, "Mine.csv", false, 0},
        {"Mine.MD", std::nullopt, "Mine.MD", true, 2},
        {"Mine", std::nullopt, "Mine.csv", false},
        {"Mine", std::nullopt, "Mine.csv", true},
        {"Mine", 2, "Mine.md", false},
        {"Mine", 1, "Mine.tsv", true},
        // A full stop of its own: the extension comes after it.
        {"Mine.v2", std::nullopt, "Mine.v2.csv", false},
        {"Mine.v2", std::nullopt, "Mine.v2.csv", true},
        // An extension no offered type has, a file under it there too.
        {"Mine.txt", 0, "Mine.txt.csv", false, std::nullopt, "Mine.txt"},
        {"Mine.txt", 0, "Mine.txt.csv", true, std::nullopt, "Mine.txt"},
    };
    Tessery::DocumentWindow& window = editedWindow();
    Tessery::SessionWorker& worker = window.worker();
    // No saveFile handler is set in this test, so triggering the menu action opens the window's
    // own file dialog, which SaveDialogUser fills in with the typed name, the filter and the
    // replace answer.
    QAction* report = window.menuBar()->findChild<QAction*>(QStringLiteral("shotlistReport"));
    ASSERT_NE(report, nullptr);
    for (const auto& example : cases) {
        SCOPED_TRACE(testing::Message() << example.existing << (example.replace ? " replace" : " keep"));
        const QString existing = QDir::home().filePath(QString::fromLatin1(example.existing));
        // The existing file holds "kept", so a declined replace can be told apart from a written
        // report.
        DocumentTesting::writeFile(existing, "kept");
        const QString beside =
            example.beside ? QDir::home().filePath(QString::fromLatin1(example.beside)) : QString();
        if (example.beside) {
            DocumentTesting::writeFile(beside, "beside");
        }
        QStringList asked; // through the question seam, after the dialog closed
        TessUI::Dialogs::Handlers handlers;
        handlers.ask = [&](QWidget*, const TessUI::Dialogs::Question& question) {
            asked << question.text;
            return std::optional<int>(example.replace ? 0 : 1);
        };
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
        std::optional<QUrl> revealed;
        const Tessery::ScopedRevealOverride reveal([&](const QUrl& url) { revealed = url; });
        ShellTesting::SaveDialogUser user(QString::fromLatin1(example.typed), example.replace,
                                          example.filter);

        report->trigger();
        // The save is over, written or declined, once exactly one dialog has been shown and
        // neither the exporter request nor the working state is raised.
        ASSERT_TRUE(ShellTesting::waitUntil([&] {
            return user.dialogs == 1 &&
                   !worker.window().raised(Tessery::WindowRequest::presentReportExporter) &&
                   !worker.window().working();
        }));
        // A reveal happens only after a file is written, so it is awaited only in the cases that
        // replace.
        if (example.replace) {
            ASSERT_TRUE(ShellTesting::waitUntil([&] { return revealed.has_value(); }));
        }

        // The replace question may come from the file dialog itself or from the window's question
        // afterwards. Across both sources it must be asked exactly once, and it must name the
        // existing file.
        const QStringList questions = user.questions + asked;
        ASSERT_EQ(questions.size(), 1) << questions.join(u'|').toStdString();
        EXPECT_TRUE(questions.front().contains(QString::fromLatin1(example.existing)))
            << questions.front().toStdString();
        // The expected format is the case's written override, else the picked filter, else 0,
        // because the first filter stays chosen when none is picked. For {"Mine.MD", nullopt,
        // "Mine.MD", true, 2} this gives 2 (md), although no filter was picked.
        const std::size_t format =
            static_cast<std::size_t>(example.written.value_or(example.filter.value_or(0)));
        EXPECT_EQ(DocumentTesting::readFile(existing),
                  example.replace
                      ? worker.reports().shotlistReport()->transferRepresentation().at(format).convert()
                      : QByteArray("kept"));
        EXPECT_EQ(revealed.has_value(), example.replace);
        if (revealed) {
            EXPECT_EQ(revealed->toLocalFile(), existing);
        }
        // Nothing is written beside it under a name nobody was asked about.
        QStringList there{QString::fromLatin1(example.existing)};
        if (example.beside) {
            EXPECT_EQ(DocumentTesting::readFile(beside), QByteArray("beside"));
            there << QString::fromLatin1(example.beside);
            there.sort();
        }
        // The home folder's Mine* files must be exactly those the case put there, sorted by name.
        // So neither the name as typed nor any other variant of it was created.
        EXPECT_EQ(QDir::home().entryList({QStringLiteral("Mine*")}, QDir::Files, QDir::Name), there);
        // Both are removed so the next case starts from an empty home folder. For cases without a
        // beside file, the path is empty and that removal only returns false.
        QFile::remove(existing);
        QFile::remove(beside);
    }
}

TEST_F(CommandTest, aCaptureFileReportIsReadAndWrittenBehindTheProgressSheet) {
    Platform::assertMainThread();
    Tessery::DocumentWindow& window = editedWindow();
    Tessery::SessionWorker& worker = window.worker();
    const auto* sheets = window.findChild<Tessery::DocumentSheets*>();
    ASSERT_NE(sheets, nullptr);
    // With the all-capture-files section shown, the report menu command exports the capture-file
    // report.
    worker.window().setNavigation(
        Tessery::ContentViewSelection::section(Tessery::ContentViewSelection::Kind::allCaptureFiles));
    // What the sheet says each time it opens, and whether the file was there yet.
    QStringList shown;
    const QString path = folder.filePath(QStringLiteral("All Files.csv"));
    // Each time working rises, this records the progress sheet's description and whether the
    // export file exists yet. The expected list has no ", written", so both openings come before
    // the write.
    QObject::connect(&worker.window(), &Tessery::WindowState::workingChanged, &window, [&] {
        if (worker.window().working()) {
            QDialog* sheet = sheets->sheet(QStringLiteral("progress_sheet"));
            auto* label = sheet != nullptr ? sheet->findChild<QLabel*>(QStringLiteral("progress_description"))
                                           : nullptr;
            shown << (label != nullptr ? label->text() : QStringLiteral("no sheet")) +
                         (QFile::exists(path) ? QStringLiteral(", written") : QString());
        }
    });
    TessUI::Dialogs::Handlers handlers;
    handlers.saveFile = [&](QWidget*, const FileRequest& request) {
        // The report dialog suggests csv as its suffix for a capture-file report.
        EXPECT_EQ(request.defaultSuffix, QStringLiteral("csv"));
        return std::optional<FileChoice>(FileChoice{path, request.filters.front()});
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    std::optional<QUrl> revealed;
    const Tessery::ScopedRevealOverride reveal([&](const QUrl& url) { revealed = url; });

    window.menuBar()->findChild<QAction*>(QStringLiteral("captureFileReport"))->trigger();
    ASSERT_TRUE(ShellTesting::waitUntil([&] { return revealed.has_value(); }));
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Preparing Report"), QStringLiteral("Exporting Report")}));
    EXPECT_FALSE(worker.window().working());
    // The progress sheet is gone once the work has ended.
    EXPECT_EQ(sheets->sheet(QStringLiteral("progress_sheet")), nullptr);
    EXPECT_EQ(DocumentTesting::readFile(path),
              worker.reports().shotlistReport()->transferRepresentation().front().convert());
    EXPECT_TRUE(ShellTesting::logged(QStringLiteral("ContentView"), QStringLiteral("Exported report to ")));
}

TEST_F(CommandTest, closingAnEditedDocumentAsksFirst) {
    const struct {
        int answer;
        bool closes;
        bool saved;
    } cases[] = {{1, true, false}, {2, false, false}, {0, true, true}};
    for (const auto& example : cases) {
        SCOPED_TRACE(example.answer);
        Tessery::DocumentWindow& window = editedWindow();
        EXPECT_TRUE(window.isWindowModified());
        const QString path = folder.filePath(QStringLiteral("Closed %1.shotlist").arg(example.answer));
        int questions = 0;
        TessUI::Dialogs::Handlers handlers;
        handlers.ask = [&](QWidget*, const TessUI::Dialogs::Question& question) {
            ++questions;
            EXPECT_EQ(question.buttons, (QStringList{"Save", "Don’t Save", "Cancel"}));
            return std::optional<int>(example.answer);
        };
        handlers.saveFile = [&](QWidget*, const FileRequest&) {
            return std::optional<FileChoice>(FileChoice{path, {}});
        };
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
        // The controller's document count drops by one only when the window actually closes.
        const std::size_t before = controller->documents().size();
        EXPECT_EQ(window.close(), example.closes);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(controller->documents().size(), example.closes ? before - 1 : before);
        EXPECT_EQ(QFile::exists(path), example.saved);
    }
}

TEST_F(CommandTest, saveAsNamesTheWindowAndAnOpenedDocumentKnowsItsFolder) {
    Tessery::DocumentWindow& window = editedWindow();
    const QString path = folder.filePath(QStringLiteral("Spring Shoot"));
    TessUI::Dialogs::Handlers handlers;
    handlers.saveFile = [&](QWidget*, const FileRequest& request) {
        // An untitled document suggests "Untitled.shotlist". The name chosen below has no
        // extension, and the saved file gets ".shotlist".
        EXPECT_EQ(request.suggestedName, QStringLiteral("Untitled.shotlist"));
        return std::optional<FileChoice>(FileChoice{path, request.filters.front()});
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    ASSERT_TRUE(scene->save(window));
    EXPECT_TRUE(QFile::exists(path + QStringLiteral(".shotlist")));
    // The shown shot's name may follow as the subtitle: the window's events go on while it saves.
    EXPECT_TRUE(window.windowTitle().startsWith(QStringLiteral("Spring Shoot[*]")))
        << window.windowTitle().toStdString();
    EXPECT_FALSE(window.isWindowModified());
    // The worker's database URL follows the saved location, extension included.
    EXPECT_EQ(window.worker().databaseURL(), QUrl::fromLocalFile(path + QStringLiteral(".shotlist")));
    ASSERT_TRUE(window.close());

    // Opened again, the worker knows the document's folder before any view is built.
    Tessery::DocumentWindow* opened = scene->openPath(path + QStringLiteral(".shotlist"), nullptr);
    ASSERT_NE(opened, nullptr);
    // baseURL is the folder that holds the document file.
    EXPECT_EQ(opened->worker().baseURL(), QUrl::fromLocalFile(folder.path()));
    // Opening the same file again brings its window forward instead of a second one.
    EXPECT_EQ(scene->openPath(path + QStringLiteral(".shotlist"), nullptr), opened);
    EXPECT_EQ(scene->windows().size(), 1U);
}

// The window tells the worker its document's location when it is built and when Save
// As moves it; the worker says what it makes of it and rebuilds the shot folders.
TEST_F(CommandTest, theWindowsLocationReachesTheWorkerThroughItsUpdate) {
    const QString refused = QStringLiteral("Refusing to update database URL, it appears to be a temp file.");
    const QString changed = QStringLiteral("Database URL has changed, rebuilding shot location cache.");
    const QString building = QStringLiteral("Building shot location cache <private> folder observation");
    Platform::LogCapture log(QStringLiteral("Tessery"));
    Tessery::DocumentWindow& window = editedWindow();
    // Never saved: no location.
    EXPECT_EQ(log.messages().count(refused), 1);
    EXPECT_EQ(log.messages().count(changed), 0);

    const QString path = folder.filePath(QStringLiteral("Moved.shotlist"));
    TessUI::Dialogs::Handlers handlers;
    handlers.saveFile = [&](QWidget*, const FileRequest& request) {
        return std::optional<FileChoice>(FileChoice{path, request.filters.front()});
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    ASSERT_TRUE(scene->save(window));
    // Save As reports the new location exactly once.
    EXPECT_EQ(log.messages().count(changed), 1);
    EXPECT_EQ(window.worker().databaseURL(), QUrl::fromLocalFile(path));
    // The rebuild follows the new location.
    ASSERT_TRUE(ShellTesting::waitUntil(
        [&] { return log.messages().lastIndexOf(building) > log.messages().indexOf(changed); }));
    ASSERT_TRUE(window.close());

    // Opened again: the window built for it gives the worker its location.
    ASSERT_NE(scene->openPath(path, nullptr), nullptr);
    // Reopening logs the change once more but no new refusal, since the location is now a real
    // file.
    EXPECT_EQ(log.messages().count(changed), 2);
    EXPECT_EQ(log.messages().count(refused), 1);
}

// The window's Open and Save As dialogs show every column of their file list whole, none
// cut off at the dialog's edge, and a date in full.
TEST_F(CommandTest, theOpenAndSaveAsDialogsShowAllTheirColumns) {
    Tessery::DocumentWindow& window = editedWindow();
    for (const char* item : {"file_open", "file_save_as"}) {
        SCOPED_TRACE(item);
        std::optional<QStringList> shown;
        QTimer watch;
        // The file dialog runs modally inside trigger, so this 50 ms timer is what inspects it
        // from within the dialog's own event loop.
        watch.setInterval(50);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                // Once shown is set, later ticks measure nothing, even if the dialog is still
                // open.
                if (dialog == nullptr || !dialog->isVisible() || shown) {
                    continue;
                }
                shown.emplace();
                const auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
                ASSERT_NE(list, nullptr);
                const QHeaderView* header = list->header();
                for (int section = 0; section < header->count(); ++section) {
                    const int start = header->sectionViewportPosition(section);
                    // A column counts only when it is visible and lies wholly within the
                    // viewport's width.
                    if (!header->isSectionHidden(section) && start >= 0 &&
                        start + header->sectionSize(section) <= list->viewport()->width()) {
                        *shown << header->model()->headerData(section, Qt::Horizontal).toString();
                    }
                }
                // The last column, Date Modified, holds a date in the user's format whole.
                const QString date = QLocale::system().toString(
                    QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
                EXPECT_GE(header->sectionSize(header->count() - 1),
                          list->fontMetrics().horizontalAdvance(date))
                    << date.toStdString();
                // The reject is queued, so the dialog closes after this handler returns, which
                // ends the modal loop and lets trigger return.
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
            }
        });
        watch.start();
        window.menuBar()->findChild<QAction*>(QString::fromLatin1(item))->trigger();
        // By the time trigger returns, the dialog has come and gone, so the timer must already
        // have measured it.
        ASSERT_TRUE(shown.has_value());
        EXPECT_EQ(*shown, (QStringList{"Name", "Size", "Type", "Date Modified"}));
    }
}

TEST_F(CommandTest, aFileThatIsNotAShotlistIsRefusedWithAnAlert) {
    const QString path = folder.filePath(QStringLiteral("notes.shotlist"));
    // The file has a shotlist name but text content.
    DocumentTesting::writeFile(path, "just some text\n");
    std::optional<TessUI::Dialogs::Alert> shown;
    TessUI::Dialogs::Handlers handlers;
    handlers.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) { shown = alert; };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    // No window is made for it, and the alert names the file.
    EXPECT_EQ(scene->openPath(path, nullptr), nullptr);
    ASSERT_TRUE(shown.has_value());
    EXPECT_TRUE(shown->description.contains(QStringLiteral("notes.shotlist")));
    EXPECT_TRUE(scene->windows().empty());
}

TEST_F(CommandTest, theShotListDialogImportsTheChosenTextFile) {
    Platform::assertMainThread();
    Tessery::DocumentWindow& window = newWindow();
    const QString list = folder.filePath(QStringLiteral("shots.txt"));
    DocumentTesting::writeFile(list, "Hero\nDetail\nPackshot\n");
    std::optional<FileRequest> asked;
    TessUI::Dialogs::Handlers handlers;
    handlers.openFile = [&](QWidget*, const FileRequest& request) {
        asked = request;
        return std::optional<FileChoice>(FileChoice{list, request.filters.front()});
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    // Raising the request directly opens the shot list dialog without going through the menu.
    window.worker().window().setRaised(Tessery::WindowRequest::presentFileImporter, true);
    // Each of the file's three lines becomes one row, so three rows mean the whole file was
    // imported.
    ASSERT_TRUE(ShellTesting::waitUntil([&] {
        return window.worker().dbQueue().read([](Platform::Sql::Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotlist")).value_or(0);
        }) == 3;
    }));
    ASSERT_TRUE(asked.has_value());
    // The dialog offers only plain text files.
    EXPECT_EQ(asked->filters, (QStringList{"Plain Text (*.txt *.text)"}));
    EXPECT_FALSE(window.worker().window().raised(Tessery::WindowRequest::presentFileImporter));
}

TEST_F(CommandTest, closingDuringALongIndexingReturnsPromptly) {
    Tessery::DocumentWindow& window = newWindow();
    Tessery::SessionWorker& worker = window.worker();
    QDir().mkpath(folder.filePath(QStringLiteral("capture/Hero")));
    for (int index = 1; index <= 50; ++index) {
        DocumentTesting::writeFile(
            folder.filePath(QStringLiteral("capture/Hero/Hero_%1.IIQ").arg(index, 4, 10, QLatin1Char('0'))),
            "raw");
    }
    // The capture folder is set in the document's settings, so the indexing below has 50 files to
    // walk.
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(folder.filePath(QStringLiteral("capture"))),
                                           worker.baseURL(), worker.dbQueue());
    TessUI::Dialogs::Handlers handlers;
    // Answer 1 means Don't Save to a close question and Don't Count It to a catch-up question, so
    // no question holds up the close.
    handlers.ask = [](QWidget*, const TessUI::Dialogs::Question&) { return std::optional<int>(1); };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    Platform::LogCapture log(QStringLiteral("Tessery"));

    // The indexing is under way, waiting for the database, when the window closes.
    std::promise<void> release;
    std::promise<void> holding;
    // This task holds the database queue until release is set. The shared future is copyable,
    // unlike the future it comes from, so the lambda stays copyable.
    worker.dbQueue().queue().async([&holding, held = release.get_future().share()] {
        holding.set_value();
        held.wait();
    });
    // Indexing starts only once the hold is in place, so it certainly waits behind it.
    holding.get_future().wait();
    worker.indexing().indexCaptureFolder();
    ASSERT_TRUE(window.close());
    release.set_value();
    // The window is gone at once, although the indexing has not yet ended.
    EXPECT_TRUE(scene->windows().empty());
    // It ends at its next file, in the failure its cancellation makes, and the window goes.
    EXPECT_TRUE(ShellTesting::waitUntil([&] {
        return log.messages().filter(QStringLiteral("Error indexing capture folder: ")).size() == 1;
    }));
}

class ImportReliability : public ShellTest {};

// A pipe chosen in the shot list dialog (File › Import Shotlist From › Text File…)
// blocked the import task for ever, and closing the window with Don't Save then hung
// in the worker's end. Now the pipe is refused at once and the window goes promptly;
// should it hang, a writer opened on the pipe after a while lets the test end.
TEST_F(ImportReliability, aPipeChosenForImportNeitherBlocksTheImportNorTheClose) {
    Tessery::DocumentWindow& window = newWindow();
    const QString pipe = folder.filePath(QStringLiteral("shots.txt"));
    // A named pipe under a .txt name passes the dialog's plain text filter. Opening it for reading
    // blocks until a writer opens it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QPointer<Tessery::SessionWorker> worker(&window.worker());
    Platform::LogCapture log(QStringLiteral("Tessery"));
    TessUI::Dialogs::Handlers handlers;
    handlers.openFile = [&](QWidget*, const FileRequest& request) {
        return std::optional<FileChoice>(FileChoice{pipe, request.filters.front()});
    };
    // Answer 1 is Don't Save, so the close does not wait for a save.
    handlers.ask = [](QWidget*, const TessUI::Dialogs::Question&) { return std::optional<int>(1); };
    int alerts = 0;
    handlers.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert&) { ++alerts; };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);

    std::atomic<bool> closed = false;
    std::atomic<bool> unblocked = false;
    // After 400 ticks of 50 ms, about 20 seconds, the watchdog opens a non-blocking writer on the
    // pipe. This releases any reader blocked in opening it, and the watchdog marks the test as one
    // that had to be unblocked.
    std::thread watchdog([&] {
        for (int tick = 0; tick < 400 && !closed; ++tick) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!closed) {
            unblocked = true;
            const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
            }
        }
    });
    auto* importText = window.menuBar()->findChild<QAction*>(QStringLiteral("importTextFile"));
    ASSERT_NE(importText, nullptr);
    importText->trigger();
    // The import has started once it logs the file it imports from.
    ASSERT_TRUE(ShellTesting::waitUntil(
        [&] { return log.messages().contains(QStringLiteral("Importing shots from file: <private>")); }));
    // The refusal is told; an import that waits on the pipe is still at it when the window closes.
    EXPECT_TRUE(ShellTesting::waitUntil([&] { return alerts > 0; }));
    EXPECT_TRUE(window.close());
    // The result is not asserted here, so the watchdog is still stopped and joined before the
    // worker's end is checked.
    ShellTesting::waitUntil([&] { return worker.isNull(); }, 20000);
    closed = true;
    watchdog.join();
    EXPECT_TRUE(worker.isNull());
    EXPECT_FALSE(unblocked) << "the import or the close waited on the pipe";
    // Nothing was imported from the pipe.
    EXPECT_FALSE(log.messages().filter(QStringLiteral("Imported")).size());
}

} // namespace
