#include "app/shell/DocumentScene.h"

#include "app/data/ContentType.h"
#include "app/document/SessionWorker.h"
#include "app/document/ShotlistDocument.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/DocumentWindow.h"
#include "app/shell/InformationWindow.h"
#include "app/shell/TesseryApp.h"
#include "app/views/FocusedDocument.h"
#include "platform/documents/DocumentController.h"
#include "platform/log/Logger.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace Tessery {

namespace {

using Platform::DocumentController;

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
                        .arg(document.displayName());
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

} // namespace

DocumentScene::DocumentScene(TesseryApp& app, DocumentController& controller, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_controller(controller) {
    m_controller.setDocumentType(ShotlistDocument::documentType(app.defaults(), app.presetManager()));
    connect(&m_controller, &DocumentController::documentAdded, this, &DocumentScene::addWindow);
    connect(&m_controller, &DocumentController::documentRemoved, this, &DocumentScene::removeWindow);
    connect(&m_controller, &DocumentController::documentReplaced, this,
            [this](Platform::Document* previous, Platform::Document* replacement) {
                const DocumentWindow* old = windowFor(previous);
                const QRect geometry = old != nullptr ? old->geometry() : QRect();
                removeWindow(previous);
                addWindow(replacement);
                if (DocumentWindow* fresh = windowFor(replacement); fresh != nullptr && geometry.isValid()) {
                    fresh->setGeometry(geometry);
                }
            });
}

DocumentScene::~DocumentScene() {
    for (const QPointer<DocumentWindow>& window : m_windows) {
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
    window->activateWindow();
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

DocumentWindow* DocumentScene::newDocument() {
    try {
        return windowFor(m_controller.newDocument());
    } catch (...) {
        TessUI::Dialogs::showException(nullptr, std::current_exception(),
                                       QStringLiteral("A new document could not be made."));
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
    try {
        DocumentWindow* window = windowFor(m_controller.openDocument(path));
        if (window != nullptr) {
            window->raise();
            window->activateWindow();
        }
        return window;
    } catch (...) {
        logger().error("Failed to open %s", path);
        TessUI::Dialogs::showException(
            parent, std::current_exception(),
            QStringLiteral("The document “%1” could not be opened.").arg(QFileInfo(path).fileName()));
        return nullptr;
    }
}

std::optional<QString> DocumentScene::askSaveLocation(Platform::Document& document, QWidget* parent) {
    TessUI::Dialogs::FileRequest request;
    request.title = QStringLiteral("Save");
    const QString extension = ContentType::shotlist().preferredFilenameExtension;
    request.suggestedName = document.displayName() + QLatin1Char('.') + extension;
    request.directory = document.fileURL() ? QFileInfo(*document.fileURL()).absolutePath() : QDir::homePath();
    request.filters = {shotlistFilter()};
    request.selectedFilter = request.filters.front();
    const auto choice = TessUI::Dialogs::saveFile(parent, request);
    if (!choice) {
        return std::nullopt;
    }
    QString path = choice->path;
    if (QFileInfo(path).suffix() != extension) {
        path += QLatin1Char('.') + extension;
    }
    return path;
}

bool DocumentScene::save(DocumentWindow& window) {
    ShotlistDocument* document = window.document();
    if (document == nullptr) {
        return false;
    }
    if (!document->fileURL()) {
        return saveAs(window);
    }
    try {
        m_controller.save(*document);
        return true;
    } catch (...) {
        TessUI::Dialogs::showException(&window, std::current_exception(),
                                       QStringLiteral("The document could not be saved."));
        return false;
    }
}

bool DocumentScene::saveAs(DocumentWindow& window) {
    ShotlistDocument* document = window.document();
    if (document == nullptr) {
        return false;
    }
    const auto path = askSaveLocation(*document, &window);
    if (!path) {
        return false;
    }
    try {
        m_controller.saveAs(*document, *path);
        return true;
    } catch (...) {
        TessUI::Dialogs::showException(&window, std::current_exception(),
                                       QStringLiteral("The document could not be saved."));
        return false;
    }
}

void DocumentScene::revert(DocumentWindow& window) {
    ShotlistDocument* document = window.document();
    if (document == nullptr || !window.canRevert()) {
        return;
    }
    TessUI::Dialogs::Question question;
    question.title = QStringLiteral("Revert to Saved");
    question.text =
        QStringLiteral("Do you want to revert “%1” to the last saved version?").arg(document->displayName());
    question.informativeText = QStringLiteral("Your current changes will be lost.");
    question.buttons = {QStringLiteral("Revert"), QStringLiteral("Cancel")};
    question.cancelButton = 1;
    if (TessUI::Dialogs::ask(&window, question).value_or(1) != 0) {
        return;
    }
    try {
        m_controller.revert(*document);
    } catch (...) {
        TessUI::Dialogs::showException(&window, std::current_exception(),
                                       QStringLiteral("The document could not be reverted."));
    }
}

bool DocumentScene::closeDocument(DocumentWindow& window) {
    ShotlistDocument* document = window.document();
    if (document == nullptr) {
        return true;
    }
    // The prompts ask over this window, and only while it closes.
    m_controller.setClosePrompt([&window](Platform::Document& asked) { return askToSave(asked, &window); });
    m_controller.setSaveLocationPrompt(
        [this, &window](Platform::Document& asked) { return askSaveLocation(asked, &window); });
    struct ResetPrompts {
        DocumentController& controller;
        ~ResetPrompts() {
            controller.setClosePrompt({});
            controller.setSaveLocationPrompt({});
        }
    } reset{m_controller};
    try {
        return m_controller.close(*document);
    } catch (...) {
        TessUI::Dialogs::showException(&window, std::current_exception(),
                                       QStringLiteral("The document could not be saved."));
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
