#pragma once

#include "app/data/AppDefaults.h"
#include "app/shell/DocumentScene.h"
#include "app/shell/TesseryApp.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/documents/DocumentController.h"

#include <QTemporaryDir>
#include <memory>

namespace BenchSupport {

// The application as `main` builds it, on settings of its own, without the guided
// import a new document would otherwise open with.
struct WindowApplication {
    QTemporaryDir folder;
    Platform::UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
    std::unique_ptr<Tessery::TesseryApp> app;
    std::unique_ptr<Tessery::DocumentScene> scene;

    WindowApplication() {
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
    WindowApplication(const WindowApplication&) = delete;
    WindowApplication& operator=(const WindowApplication&) = delete;
};

} // namespace BenchSupport
