#pragma once

#include "app/data/AppDefaults.h"
#include "app/document/ShotlistDocument.h"
#include "app/shell/DocumentScene.h"
#include "app/shell/TesseryApp.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/documents/DocumentController.h"
#include "ui_kit/ui_extensions/Appearance.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace BenchSupport {

// The application as `main` builds it (its style and palette too), on settings of its own, without the guided
// import a new document would otherwise open with. Every alert, question and file
// dialog that no benchmark answers itself is answered at once (a question with its
// cancel button, a file dialog cancelled) and kept in `said`: a benchmark fails with
// what the window said instead of waiting on a dialog nobody answers.
struct WindowApplication {
    QTemporaryDir folder;
    QStringList said;
    TessUI::Dialogs::ScopedDialogOverride answers{TessUI::Dialogs::Handlers{
        [this](QWidget*, const TessUI::Dialogs::Alert& alert) {
            said << QStringList{alert.description, alert.failureReason}.join(QLatin1Char(' ')).trimmed();
        },
        [this](QWidget*, const TessUI::Dialogs::Question& question) {
            said << question.text;
            return question.cancelButton;
        },
        [this](QWidget*, const TessUI::Dialogs::FileRequest& request) {
            said << request.title;
            return std::optional<TessUI::Dialogs::FileChoice>();
        },
        [this](QWidget*, const TessUI::Dialogs::FileRequest& request) {
            said << request.title;
            return std::optional<TessUI::Dialogs::FileChoice>();
        },
        [this](QWidget*, const TessUI::Dialogs::FileRequest& request) {
            said << request.title;
            return std::optional<QString>();
        }}};
    Platform::UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
    std::unique_ptr<Tessery::TesseryApp> app;
    std::unique_ptr<Tessery::DocumentScene> scene;

    WindowApplication() {
        TessUI::applyAppearance(*qApp);
        defaults.setValue(Tessery::DefaultsKey::guidedImport, false);
        app = std::make_unique<Tessery::TesseryApp>(defaults);
        scene = std::make_unique<Tessery::DocumentScene>(*app, Platform::DocumentController::shared());
    }
    ~WindowApplication() {
        scene.reset();
        for (Platform::Document* document : Platform::DocumentController::shared().documents()) {
            Platform::DocumentController::shared().discard(*document);
        }
    }
    // A new document saved empty as `fileName` in `folder`, as a photographer starts a shoot,
    // and closed again; returns its path.
    QString savedNewDocument(const QString& fileName) {
        const QString path = folder.filePath(fileName);
        Platform::DocumentController& controller = Platform::DocumentController::shared();
        Platform::Document* document = controller.newDocument();
        qobject_cast<Tessery::ShotlistDocument*>(document)->seeding().wait();
        controller.saveAs(*document, path);
        controller.discard(*document);
        return path;
    }
    // What the window said since the last call, one alert or question a line; empty when
    // nothing was.
    std::string takeSaid() { return std::exchange(said, {}).join(QLatin1Char('\n')).toStdString(); }
    WindowApplication(const WindowApplication&) = delete;
    WindowApplication& operator=(const WindowApplication&) = delete;
};

} // namespace BenchSupport
