#include "app/shell/DocumentScene.h"

#include "app/data/formatting/ContentType.h"
#include "app/data/formatting/FileNameFormat.h"
#include "app/document/ShotlistDocument.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/WorkingCopy.h"
#include "app/document/worker/SessionWorker.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/DocumentWindow.h"
#include "app/shell/InformationWindow.h"
#include "app/shell/OpenEdits.h"
#include "app/shell/OpeningSheet.h"
#include "app/shell/ReplaceConfirmation.h"
#include "app/shell/SettingsFileNotice.h"
#include "app/shell/TesseryApp.h"
#include "app/shell/WindowFailures.h"
#include "app/shell/WindowWarmUp.h"
#include "app/views/editing/FailurePresenter.h"
#include "app/views/menus/FocusedDocument.h"
#include "platform/concurrency/MainThread.h"
#include "platform/concurrency/OffMainThread.h"
#include "platform/concurrency/StopToken.h"
#include "platform/concurrency/WorkProgress.h"
#include "platform/core/Error.h"
#include "platform/documents/DocumentController.h"
#include "platform/documents/DocumentError.h"
#include "platform/log/Logger.h"
#include "platform/sql/ErrorWords.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QStandardPaths>
#include <algorithm>
#include <memory>
#include <utility>

namespace Tessery {

namespace {

using Platform::DocumentController;

bool holds(const std::vector<QPointer<DocumentWindow>>& windows, const DocumentWindow* window) {
    return std::find(windows.begin(), windows.end(), window) != windows.end();
}

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("DocumentScene"));
    return instance;
}

QString shotlistFilter() {
    return QStringLiteral("Shotlist (*.%1)").arg(ContentType::shotlist().preferredFilenameExtension);
}

// The unsaved-changes question: Save, Don't Save or Cancel.
DocumentController::CloseAnswer askToSave(Platform::Document& document, QWidget* parent) {
    TessUI::Dialogs::Question question;
    question.title = QStringLiteral("Unsaved Changes");
    question.text = QStringLiteral("Do you want to save the changes made to the document “%1”?")
                        .arg(formatFileName(document.displayName()));
    question.informativeText = QStringLiteral("Your changes will be lost if you don’t save them.");
    question.buttons = {QStringLiteral("Save"), QStringLiteral("Don’t Save"), QStringLiteral("Cancel")};
    question.defaultButton = 0;
    question.cancelButton = 2;
    switch (TessUI::Dialogs::ask(parent, question).value_or(2)) {
    case 0:
        return DocumentController::CloseAnswer::save;
    case 1:
        return DocumentController::CloseAnswer::discard;
    default:
        return DocumentController::CloseAnswer::cancel;
    }
}

// A question whose first button goes on and whose second, the default, cancels: whether
// the user chose to go on.
bool confirm(QWidget* parent, const QString& title, const QString& text, const QString& informativeText,
             const QString& proceed) {
    TessUI::Dialogs::Question question;
    question.title = title;
    question.text = text;
    question.informativeText = informativeText;
    question.buttons = {proceed, QStringLiteral("Cancel")};
    question.defaultButton = 1;
    question.cancelButton = 1;
    return TessUI::Dialogs::ask(parent, question).value_or(1) == 0;
}

// Whether to save over a file that another program changed: Save Anyway or Cancel.
bool confirmSavingOverChanges(Platform::Document& document, QWidget* parent) {
    const QString name = QFileInfo(document.fileURL().value_or(QString())).fileName();
    return confirm(parent, QStringLiteral("Save"),
                   QStringLiteral("“%1” has been changed by another application.").arg(name),
                   QStringLiteral("Saving will replace the changes made there with this window’s version."),
                   QStringLiteral("Save Anyway"));
}

// Why a document's file is no longer where it was opened from, most likely, and where.
QString likelyMove(const QString& path, Platform::FilePlace::Change change) {
    const QString folder = QFileInfo(Platform::FilePlace::resolvedFile(path)).absolutePath();
    switch (change) {
    case Platform::FilePlace::Change::diskReplaced:
        return QStringLiteral("The disk that held it seems to have been removed: the folder “%1” is now on "
                              "another disk, or is the empty folder the disk was connected at.")
            .arg(folder);
    case Platform::FilePlace::Change::folderReplaced:
        return QStringLiteral(
                   "Its folder seems to have been replaced: the folder now at “%1” is another one, "
                   "and the one that held the document was moved, renamed or deleted.")
            .arg(folder);
    case Platform::FilePlace::Change::folderGone:
        return QStringLiteral("Its folder “%1” is no longer there: its disk may have been removed, or the "
                              "folder was moved, renamed or deleted.")
            .arg(folder);
    case Platform::FilePlace::Change::fileGone:
    case Platform::FilePlace::Change::onAnotherDisk:
    case Platform::FilePlace::Change::linkedElsewhere:
    case Platform::FilePlace::Change::none:
        break;
    }
    return QStringLiteral("It is no longer in the folder “%1”: it was moved, renamed or deleted.")
        .arg(folder);
}

// The question about a document whose path now leads to another file than the one it
// was opened from or saved to: what is at the path now, and what a save there would do.
void askAboutALinkInItsPlace(const Platform::Document& document, TessUI::Dialogs::Question& question) {
    const QString path = document.fileURL().value_or(QString());
    const QString name = QFileInfo(path).fileName();
    const QString now = Platform::FilePlace::resolvedFile(path);
    if (QFileInfo(path).isSymLink()) {
        question.text = QStringLiteral("“%1” is now a link to “%2”.").arg(name, QFileInfo(now).fileName());
        question.informativeText =
            QStringLiteral("Another program put a link to “%1” in the document’s place. Saving there would "
                           "replace what that file holds with this window’s document.")
                .arg(now);
        return;
    }
    const QString before = document.filePlace() ? document.filePlace()->file : path;
    question.text =
        QStringLiteral("“%1” is no longer a link to “%2”.").arg(name, QFileInfo(before).fileName());
    question.informativeText =
        QStringLiteral(
            "Another program put a file of its own in the link’s place. Saving there would replace "
            "that file, and “%1” would not get your changes.")
            .arg(before);
}

// Whether to save a document whose file is no longer where it was opened from under
// another name (Save As…), or not at all (Cancel): saving at its path would make a new
// file there rather than update the document, or write over another file.
bool confirmSavingMovedElsewhere(const Platform::Document& document, Platform::FilePlace::Change change,
                                 QWidget* parent) {
    const QString path = document.fileURL().value_or(QString());
    TessUI::Dialogs::Question question;
    question.title = QStringLiteral("Save");
    if (change == Platform::FilePlace::Change::linkedElsewhere) {
        askAboutALinkInItsPlace(document, question);
        question.informativeText += QStringLiteral("\n\nChoose Save As… to save your changes somewhere else, "
                                                   "or Cancel.");
    } else if (change == Platform::FilePlace::Change::onAnotherDisk) {
        question.text = QStringLiteral("“%1” is on another disk.").arg(QFileInfo(path).fileName());
        question.informativeText =
            QStringLiteral("The folder “%1” is now on another disk than the one the document was opened "
                           "from: the file there is another copy, not the document. Saving there would "
                           "leave the document’s own disk without your changes.\n\nChoose Save As… to save "
                           "your changes somewhere else, or Cancel and connect the document’s disk first.")
                .arg(QFileInfo(Platform::FilePlace::resolvedFile(path)).absolutePath());
    } else {
        question.text =
            QStringLiteral("“%1” is no longer where it was opened from.").arg(QFileInfo(path).fileName());
        question.informativeText =
            likelyMove(path, change) +
            QStringLiteral("\n\nSaving there would make a new file instead of updating "
                           "the document. Choose Save As… to save your changes "
                           "somewhere else, or Cancel and bring the document back first.");
    }
    question.buttons = {QStringLiteral("Save As…"), QStringLiteral("Cancel")};
    question.defaultButton = 0;
    question.cancelButton = 1;
    return TessUI::Dialogs::ask(parent, question).value_or(1) == 0;
}

// Whether to save into the folder a removed disk that held the document was connected
// at: a file there is hidden while the disk is connected again. Save Anyway or Cancel.
bool confirmSavingWhereTheDiskWas(const QString& path, const QString& document, QWidget* parent) {
    return confirm(parent, QStringLiteral("Save"),
                   QStringLiteral("“%1” is where the disk that held “%2” was connected.")
                       .arg(QFileInfo(path).absolutePath(), QFileInfo(document).fileName()),
                   QStringLiteral("That disk isn’t connected there now. A document saved here is hidden "
                                  "when the disk is connected again, which shows its own older copy in its "
                                  "place. Choose a folder of your own, or connect the disk first."),
                   QStringLiteral("Save Anyway"));
}

// Whether to save through a link that another program put in the document's place, into
// the file it leads to. Save Anyway or Cancel.
bool confirmSavingThroughTheLink(const QString& path, QWidget* parent) {
    const QString target = Platform::FilePlace::resolvedFile(path);
    return confirm(
        parent, QStringLiteral("Save"),
        QStringLiteral("“%1” is a link to “%2”.")
            .arg(QFileInfo(path).fileName(), QFileInfo(target).fileName()),
        QStringLiteral("Saving there would replace what “%1” holds with this window’s document.").arg(target),
        QStringLiteral("Save Anyway"));
}

// Where a document can be kept: the folder last saved into while it is still that folder,
// else the user's documents folder, else the home folder.
QString keepingFolder(const Platform::DocumentController& controller) {
    std::optional<QString> lastSaved;
    Platform::runOffMainThread([&] { lastSaved = controller.lastSaveFolder().folder(); });
    if (lastSaved) {
        return *lastSaved;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

// Whether to save into a folder of working copies: the save is kept there, but the
// folder is a cache that cleaning tools empty. Save Anyway or Cancel.
bool confirmSavingAmongCopies(const QString& path, QWidget* parent) {
    return confirm(parent, QStringLiteral("Save"),
                   QStringLiteral("“%1” is the folder where Tessery keeps its working copies.")
                       .arg(QFileInfo(path).absolutePath()),
                   QStringLiteral("Tessery keeps the document there, but tools that clean the cache "
                                  "folder may remove it. Choose a folder of your own to keep it safe."),
                   QStringLiteral("Save Anyway"));
}

// Whether to open read-only a document that another Tessery has open: Open Read-Only
// or Cancel.
bool confirmOpeningReadOnly(const QString& path, QWidget* parent) {
    return confirm(parent, QStringLiteral("Open"),
                   QStringLiteral("“%1” is open in another Tessery window.").arg(QFileInfo(path).fileName()),
                   QStringLiteral("Only one window can change a document. Opened read-only here, it is never "
                                  "saved over; changes can be saved under another name with Save As."),
                   QStringLiteral("Open Read-Only"));
}

// Why a save or an open failed, in the error's own words; the alert's text names the file.
QString failureReason(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const Platform::DocumentError& e) {
        return e.failureReason().isEmpty() ? e.description() : e.failureReason();
    } catch (const ShotlistDocumentError& e) {
        if (e.kind() == ShotlistDocumentError::Kind::couldNotSave) {
            return e.failureReason();
        }
        return QStringList{e.description(), e.failureReason()}.join(QLatin1Char(' ')).trimmed();
    } catch (const Platform::Error& e) {
        return Platform::wordsOf(e).reason;
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}

// What to do, as every alert says it: the error's own advice, else the words of the
// database's refusal.
QString recoverySuggestion(const std::exception_ptr& error) {
    return Platform::wordsOf(error).suggestion;
}

// Told through the presenter of the window the user asked in, with the file's own reason.
void showFileFailure(QWidget* parent, const QString& text, std::exception_ptr error) {
    WindowFailures::tellAnew(parent, text, failureReason(error), recoverySuggestion(error));
}

// A read-only document is saved under another name, as the user chooses: Save As… or
// Cancel.
bool confirmSavingReadOnlyElsewhere(const Platform::Document& document, QWidget* parent) {
    const QString held = QFileInfo(document.fileURL().value_or(QString())).fileName();
    TessUI::Dialogs::Question question;
    question.title = QStringLiteral("Save");
    question.text = QStringLiteral("“%1” is open read-only.").arg(held);
    question.informativeText =
        QStringLiteral("Another Tessery has it open, so this window can’t save over it. "
                       "You can save your changes as a document of another name.");
    question.buttons = {QStringLiteral("Save As…"), QStringLiteral("Cancel")};
    question.cancelButton = 1;
    return TessUI::Dialogs::ask(parent, question).value_or(1) == 0;
}

QString readOnlyCopyName(const Platform::Document& document) {
    return QStringLiteral("%1 (Copy)").arg(document.displayName());
}

QString couldNotSave(const QString& path) {
    return QStringLiteral("The document “%1” couldn’t be saved.").arg(QFileInfo(path).fileName());
}

} // namespace

DocumentScene::DocumentScene(TesseryApp& app, DocumentController& controller, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_controller(controller) {
    m_controller.setDocumentType(ShotlistDocument::documentType(app.defaults(), app.presetManager()));
    m_controller.setChangedFilePrompt([this](Platform::Document& document) {
        return confirmSavingOverChanges(document, windowFor(&document));
    });
    m_controller.setMovedFilePrompt(
        [this](Platform::Document& document, Platform::FilePlace::Change change) -> std::optional<QString> {
            DocumentWindow* window = windowFor(&document);
            const QPointer<Platform::Document> held(&document);
            if (!confirmSavingMovedElsewhere(document, change, window) || !held) {
                return std::nullopt;
            }
            return askSaveLocation(document, windowFor(&document));
        });
    connect(&m_controller, &DocumentController::savingEnded, this, &DocumentScene::closeAfterSave);
    connect(&m_controller, &DocumentController::documentAdded, this, &DocumentScene::addWindow);
    connect(&m_controller, &DocumentController::documentRemoved, this, &DocumentScene::removeWindow);
    connect(&m_controller, &DocumentController::documentReplaced, this,
            [this](Platform::Document* previous, Platform::Document* replacement) {
                const DocumentWindow* old = windowFor(previous);
                const QRect geometry = old != nullptr ? old->geometry() : QRect();
                removeWindow(previous);
                // Before its window builds the shot-folder cache, which catches up.
                if (auto* shotlist = qobject_cast<ShotlistDocument*>(replacement)) {
                    shotlist->worker()->monitor().shotLocations().noteOpenedByRevert();
                }
                addWindow(replacement);
                if (DocumentWindow* fresh = windowFor(replacement); fresh != nullptr && geometry.isValid()) {
                    fresh->setGeometry(geometry);
                }
            });
    // Over what the user is in: a sheet, the Settings window, else the front document's window.
    new SettingsFileNotice(
        app.defaults(),
        [this]() -> QWidget* {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                return modal;
            }
            if (QWidget* active = QApplication::activeWindow()) {
                return active;
            }
            if (DocumentWindow* front = windowFor(m_controller.currentDocument())) {
                return front;
            }
            return m_settings.data();
        },
        this);
}

DocumentScene::~DocumentScene() {
    m_controller.setChangedFilePrompt({});
    m_controller.setMovedFilePrompt({});
    // Taken out first: a window going takes the windows gone before it out of the list,
    // which must not change under the loop (a window skipped would outlive the scene
    // with its document's watcher running).
    const std::vector<QPointer<DocumentWindow>> windows = std::exchange(m_windows, {});
    for (const QPointer<DocumentWindow>& window : windows) {
        delete window.data();
    }
    delete m_settings.data();
    for (const QPointer<InformationWindow>& window : m_informationWindows) {
        delete window.data();
    }
}

std::vector<DocumentWindow*> DocumentScene::windows() const {
    std::vector<DocumentWindow*> result;
    for (const QPointer<DocumentWindow>& window : m_windows) {
        // A window whose document has closed is on its way out.
        if (window && window->document() != nullptr) {
            result.push_back(window.data());
        }
    }
    return result;
}

DocumentWindow* DocumentScene::windowFor(const Platform::Document* document) const {
    for (DocumentWindow* window : windows()) {
        if (window->document() == document) {
            return window;
        }
    }
    return nullptr;
}

void DocumentScene::addWindow(Platform::Document* document) {
    auto* shotlist = qobject_cast<ShotlistDocument*>(document);
    if (shotlist == nullptr || windowFor(document) != nullptr) {
        return;
    }
    auto* window = new DocumentWindow(*this, *shotlist);
    m_windows.emplace_back(window);
    connect(window, &QObject::destroyed, this, [this] {
        std::erase_if(m_windows, [](const QPointer<DocumentWindow>& held) { return held.isNull(); });
        emit windowsChanged();
    });
    window->show();
    mapBackingStore(*window);
    window->activateWhenShown();
    emit windowsChanged();
}

void DocumentScene::removeWindow(Platform::Document* document) {
    DocumentWindow* window = windowFor(document);
    if (window == nullptr) {
        return;
    }
    window->detach();
    window->close();
}

void DocumentScene::closeAfterSave(Platform::Document* document) {
    DocumentWindow* window = windowFor(document);
    std::erase_if(m_closingAfterSave, [](const QPointer<DocumentWindow>& held) { return held.isNull(); });
    const auto pending = std::find(m_closingAfterSave.begin(), m_closingAfterSave.end(), window);
    if (window == nullptr || pending == m_closingAfterSave.end()) {
        return;
    }
    m_closingAfterSave.erase(pending);
    // A failed save, or changes made while it wrote, keep the window: the user sees why
    // and closes it again. Queued, so that the close runs after the save's caller.
    if (!document->isEdited()) {
        QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    }
}

DocumentWindow* DocumentScene::newDocument() {
    try {
        return windowFor(m_controller.newDocument());
    } catch (...) {
        logger().error("Failed to make a new document: %@", Platform::describe(std::current_exception()));
        FailurePresenter::tell(nullptr, nullptr, QStringLiteral("A new document could not be made."),
                               std::current_exception());
        return nullptr;
    }
}

DocumentWindow* DocumentScene::openDocument(QWidget* parent) {
    TessUI::Dialogs::FileRequest request;
    request.title = QStringLiteral("Open");
    request.filters = {shotlistFilter()};
    request.selectedFilter = request.filters.front();
    const auto choice = TessUI::Dialogs::openFile(parent, request);
    if (!choice) {
        return nullptr;
    }
    return openPath(choice->path, parent);
}

DocumentWindow* DocumentScene::openPath(const QString& path, QWidget* parent) {
    // The window asking may close while the file is read.
    const QPointer<QWidget> asking(parent);
    // Each read of the file runs under the sheet of its open, which the user may cancel.
    std::optional<OpeningSheet> sheet;
    const auto read = [&](DocumentController::OpenMode mode) {
        sheet.emplace(path, asking.data());
        const Platform::StopTokenScope stoppable(sheet->token());
        const Platform::WorkProgressScope reported(sheet->progress());
        Platform::Document* read = m_controller.openDocument(path, mode);
        sheet.reset();
        return read;
    };
    try {
        Platform::Document* opened = nullptr;
        try {
            opened = read(DocumentController::OpenMode::normal);
        } catch (const Platform::DocumentError& error) {
            if (error.kind() != Platform::DocumentError::Kind::openElsewhere) {
                throw;
            }
            sheet.reset();
            logger().notice("%s is open in another process", path);
            if (!confirmOpeningReadOnly(path, asking.data())) {
                return nullptr;
            }
            opened = read(DocumentController::OpenMode::readOnly);
        }
        DocumentWindow* window = windowFor(opened);
        if (window != nullptr) {
            window->bringToFront();
            for (const Platform::Document::Notice& notice : opened->takeOpenNotices()) {
                WindowFailures::tell(window, notice.text, notice.detail);
            }
        }
        return window;
    } catch (...) {
        // A cancelled open tells nothing.
        if (sheet && sheet->cancelled()) {
            logger().notice("The open of %s was cancelled", path);
            return nullptr;
        }
        // The error's own words (SQLite's, the system's) are the log's; the alert has ours.
        logger().error("Failed to open %s: %{public}s", path, Platform::describe(std::current_exception()));
        showFileFailure(
            asking.data(),
            QStringLiteral("The document “%1” couldn’t be opened.").arg(QFileInfo(path).fileName()),
            std::current_exception());
        return nullptr;
    }
}

void DocumentScene::openHandedFiles(const QStringList& paths) {
    DocumentWindow* shown = nullptr;
    for (const QString& path : paths) {
        if (DocumentWindow* window = openPath(path, nullptr)) {
            shown = window;
        }
    }
    if (paths.isEmpty()) {
        shown = newDocument();
    }
    if (shown != nullptr) {
        shown->bringToFront();
    }
}

std::optional<QString> DocumentScene::askSaveLocation(Platform::Document& document, QWidget* parent,
                                                      const QString& suggestedName) {
    TessUI::Dialogs::FileRequest request;
    request.title = QStringLiteral("Save");
    const QString extension = ContentType::shotlist().preferredFilenameExtension;
    request.suggestedName =
        (suggestedName.isEmpty() ? document.displayName() : suggestedName) + QLatin1Char('.') + extension;
    // The document's own folder while it is still there; never what stands at its path
    // once it has gone, where one Return would save a file the user takes for the document.
    const std::optional<QString> current = document.fileURL();
    auto change = Platform::FilePlace::Change::none;
    if (current) {
        const std::optional<Platform::FilePlace> recorded = document.filePlace();
        Platform::runOffMainThread([&] { change = Platform::FilePlace::changeOf(*current, recorded); });
    }
    const bool inPlace = current && (change == Platform::FilePlace::Change::none ||
                                     change == Platform::FilePlace::Change::fileGone);
    if (!current) {
        request.directory = QDir::homePath();
    } else {
        request.directory = inPlace ? QFileInfo(*current).absolutePath() : keepingFolder(m_controller);
    }
    request.filters = {shotlistFilter()};
    request.selectedFilter = request.filters.front();
    request.defaultSuffix = extension;
    const auto choice = TessUI::Dialogs::saveFile(parent, request);
    if (!choice) {
        return std::nullopt;
    }
    QString path = choice->path;
    // The dialog takes "Up.SHOTLIST" as a shotlist's name and asked about replacing that
    // file: it is the one written.
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0) {
        path += QLatin1Char('.') + extension;
        // The dialog asked about the name it returned, not about this one.
        if (QFileInfo::exists(path) && !confirmReplacing(path, request.title, parent)) {
            return std::nullopt;
        }
    }
    if (current &&
        (change == Platform::FilePlace::Change::diskReplaced ||
         change == Platform::FilePlace::Change::onAnotherDisk) &&
        Platform::FilePlace::sameFolderNow(path, *current) &&
        !confirmSavingWhereTheDiskWas(path, *current, parent)) {
        return std::nullopt;
    }
    if (current && change == Platform::FilePlace::Change::linkedElsewhere && QFileInfo(path).isSymLink() &&
        Platform::FilePlace::resolvedFile(path) == Platform::FilePlace::resolvedFile(*current) &&
        !confirmSavingThroughTheLink(path, parent)) {
        return std::nullopt;
    }
    if (WorkingCopy::isCopyFolder(QFileInfo(path).absolutePath()) &&
        !confirmSavingAmongCopies(path, parent)) {
        return std::nullopt;
    }
    return path;
}

bool DocumentScene::finishEditsFor(DocumentWindow& window, const ShotlistDocument* document) {
    const QPointer<DocumentWindow> held(&window);
    const QPointer<const ShotlistDocument> shown(document);
    finishOpenEdits(window);
    return held && shown && held->document() == document;
}

bool DocumentScene::save(DocumentWindow& window) {
    ShotlistDocument* document = window.document();
    if (document == nullptr) {
        return false;
    }
    // The file holds what the window shows, a name being typed too.
    if (!finishEditsFor(window, document)) {
        return false;
    }
    if (document->isReadOnly()) {
        return saveReadOnly(window);
    }
    if (!document->fileURL()) {
        return saveAs(window);
    }
    try {
        return m_controller.save(*document);
    } catch (...) {
        showFileFailure(&window, couldNotSave(*document->fileURL()), std::current_exception());
        return false;
    }
}

bool DocumentScene::saveReadOnly(DocumentWindow& window) {
    ShotlistDocument* document = window.document();
    if (!confirmSavingReadOnlyElsewhere(*document, &window)) {
        return false;
    }
    return saveUnderNewName(window, *document, readOnlyCopyName(*document));
}

bool DocumentScene::saveAs(DocumentWindow& window) {
    ShotlistDocument* document = window.document();
    if (document == nullptr) {
        return false;
    }
    if (!finishEditsFor(window, document)) {
        return false;
    }
    return saveUnderNewName(window, *document);
}

bool DocumentScene::saveUnderNewName(DocumentWindow& window, ShotlistDocument& document,
                                     const QString& suggestedName) {
    const auto path = askSaveLocation(document, &window, suggestedName);
    if (!path) {
        return false;
    }
    try {
        m_controller.saveAs(document, *path);
        return true;
    } catch (...) {
        showFileFailure(&window, couldNotSave(*path), std::current_exception());
        return false;
    }
}

void DocumentScene::revert(DocumentWindow& window) {
    ShotlistDocument* document = window.document();
    if (document == nullptr) {
        return;
    }
    // A name being typed is a change the revert takes back with the others.
    if (!finishEditsFor(window, document) || !window.canRevert()) {
        return;
    }
    TessUI::Dialogs::Question question;
    question.title = QStringLiteral("Revert to Saved");
    question.text = QStringLiteral("Do you want to revert “%1” to the last saved version?")
                        .arg(formatFileName(document->displayName()));
    question.informativeText = QStringLiteral("Your current changes will be lost.");
    question.buttons = {QStringLiteral("Revert"), QStringLiteral("Cancel")};
    question.cancelButton = 1;
    if (TessUI::Dialogs::ask(&window, question).value_or(1) != 0) {
        return;
    }
    try {
        m_controller.revert(*document);
    } catch (...) {
        logger().error("Failed to revert %s: %@", document->displayName(),
                       Platform::describe(std::current_exception()));
        const QString failed = QStringLiteral("The document could not be reverted.");
        const QString path = document->fileURL().value_or(QString());
        // Nothing saved to go back to: what the window holds is all there is.
        if (!path.isEmpty() && !QFileInfo::exists(path)) {
            WindowFailures::tellAnew(
                &window, failed,
                QStringLiteral("The file “%1” is no longer there: it was moved, renamed or deleted.")
                    .arg(QFileInfo(path).fileName()),
                QStringLiteral("This window keeps the document as it is. Choose Save As… to save it."));
            return;
        }
        WindowFailures::tellAnew(&window, failed, std::current_exception());
    }
}

bool DocumentScene::closeDocument(DocumentWindow& window) {
    ShotlistDocument* document = window.document();
    if (document == nullptr) {
        return true;
    }
    // A close of this window is already asking or saving: it answers for this one too.
    if (holds(m_closing, &window)) {
        return false;
    }
    if (m_controller.isSaving(*document)) {
        // A close that arrived while the document is being written waits for the save
        // (once, however often it arrives), then closes if the save wrote it.
        if (!holds(m_closingAfterSave, &window)) {
            m_closingAfterSave.emplace_back(&window);
        }
        return false;
    }
    // Stored first, so that the question knows of the change and a Save answer writes it.
    // A close that came meanwhile answers for this one.
    if (!finishEditsFor(window, document) || holds(m_closing, &window)) {
        return false;
    }
    m_closing.emplace_back(&window);
    // The file a Save answer writes: the document's own, or the one chosen for it.
    std::optional<QString> destination = document->fileURL();
    // Once the user has said what to save, the capture folder's watch writes nothing
    // more, so that a Save writes all the document will hold and is not asked again;
    // what it did not write stays owed. Taken up again when the close does not happen.
    bool held = false;
    // The questions ask over this window, and only while it closes.
    const DocumentController::ClosePrompts prompts{
        [&window, document, &held](Platform::Document& asked) {
            Platform::assertMainThread();
            const DocumentController::CloseAnswer answer = askToSave(asked, &window);
            if (answer != DocumentController::CloseAnswer::cancel && &asked == document) {
                document->worker()->monitor().holdForClosing();
                held = true;
            }
            return answer;
        },
        [this, &window, &destination](Platform::Document& asked) {
            // Save in the close's question does what Save does: a read-only document says
            // why it goes elsewhere, and offers a copy's name.
            if (asked.isReadOnly() && asked.fileURL()) {
                destination = confirmSavingReadOnlyElsewhere(asked, &window)
                                  ? askSaveLocation(asked, &window, readOnlyCopyName(asked))
                                  : std::nullopt;
                return destination;
            }
            destination = askSaveLocation(asked, &window);
            return destination;
        }};
    struct EndClosing {
        std::vector<QPointer<DocumentWindow>>& closing;
        const DocumentWindow* window;
        ~EndClosing() {
            std::erase_if(closing, [this](const QPointer<DocumentWindow>& held) {
                return held.isNull() || held.data() == window;
            });
        }
    } end{m_closing, &window};
    const QPointer<ShotlistDocument> closing(document);
    const auto resumeUnlessClosed = [&](bool closed) {
        Platform::assertMainThread();
        if (held && !closed && closing) {
            closing->worker()->monitor().resumeAfterClosing();
        }
        return closed;
    };
    try {
        return resumeUnlessClosed(m_controller.close(*document, prompts));
    } catch (...) {
        resumeUnlessClosed(false);
        showFileFailure(&window, couldNotSave(destination.value_or(QString())), std::current_exception());
        return false;
    }
}

bool DocumentScene::quit() {
    for (DocumentWindow* window : windows()) {
        if (!window->close()) {
            return false;
        }
    }
    if (m_settings) {
        m_settings->close();
    }
    QApplication::quit();
    return true;
}

void DocumentScene::showSettings() {
    if (!m_settings) {
        const TesseryApp& app = this->app();
        m_settings = new SettingsWindow(SettingsServices{
            *app.presetManager(), app.tokenManager(), app.defaults(), app.updater(), app.updaterDelegate()});
        m_settings->setAttribute(Qt::WA_DeleteOnClose);
        // The window has no menu bar of its own: Close and Quit are its own shortcuts, so
        // that they work while it has the focus as they do in a document window.
        auto* closing = new QAction(m_settings);
        closing->setShortcut(QKeySequence::Close);
        connect(closing, &QAction::triggered, m_settings.data(), &QWidget::close);
        auto* quitting = new QAction(m_settings);
        quitting->setShortcut(QKeySequence::Quit);
        connect(quitting, &QAction::triggered, this, [this] { quit(); });
        m_settings->addActions({closing, quitting});
    }
    m_settings->show();
    m_settings->raise();
    m_settings->activateWindow();
}

void DocumentScene::showInformationWindow() {
    DocumentWindow* front = windowFor(m_controller.currentDocument());
    if (front == nullptr) {
        return;
    }
    // One window per document identifier, kept apart from the document's window so it
    // goes on showing the last counts once that window has closed.
    const QUuid shotlistID = front->worker().uuid();
    std::erase_if(m_informationWindows, [](const QPointer<InformationWindow>& window) { return !window; });
    const auto found = std::find_if(
        m_informationWindows.begin(), m_informationWindows.end(),
        [&](const QPointer<InformationWindow>& window) { return window->shotlistID() == shotlistID; });
    InformationWindow* information = found != m_informationWindows.end() ? found->data() : nullptr;
    if (information == nullptr) {
        information = new InformationWindow(shotlistID, m_app.defaults());
        m_informationWindows.emplace_back(information);
    }
    information->show();
    information->raise();
}

std::vector<InformationWindow*> DocumentScene::informationWindows() const {
    std::vector<InformationWindow*> shown;
    for (const QPointer<InformationWindow>& window : m_informationWindows) {
        if (window) {
            shown.push_back(window.data());
        }
    }
    return shown;
}

void DocumentScene::windowActivated(DocumentWindow& window) {
    if (ShotlistDocument* document = window.document()) {
        m_controller.setCurrentDocument(document);
    }
}

} // namespace Tessery
