#include "app/shell/ApplicationMain.h"

#include "app/document/WorkingCopy.h"
#include "app/shell/DocumentScene.h"
#include "app/shell/DocumentWindow.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/TesseryApp.h"
#include "app/shell/WindowWarmUp.h"
#include "platform/concurrency/TerminationSignal.h"
#include "platform/concurrency/ThreadPool.h"
#include "platform/core/BundleInfo.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/documents/DocumentController.h"
#include "platform/log/Logger.h"
#include "ui_kit/ui_extensions/Appearance.h"

#include <QApplication>
#include <QGuiApplication>
#include <cstdio>
#include <memory>

namespace Tessery {

int runApplication(QApplication& app, const QStringList& files) {
    QApplication::setOrganizationName(QString::fromLatin1(Platform::BundleInfo::organization));
    QApplication::setApplicationName(QString::fromLatin1(Platform::BundleInfo::name));
    QApplication::setApplicationVersion(QString::fromLatin1(Platform::BundleInfo::shortVersion));
    QGuiApplication::setDesktopFileName(QStringLiteral("photo.vantmere.Tessery"));
    TessUI::applyAppearance(app);

    // A second start hands its files to the first and ends here; a start at the same
    // moment as another finds that one listening instead.
    // A listener that is not Tessery gets nothing, and this start runs on its own.
    const std::optional<QString> socket = SingleInstance::socketPath();
    SingleInstance instance;
    if (socket) {
        const SingleInstance::HandOff handed = SingleInstance::handOff(*socket, files);
        if (handed == SingleInstance::HandOff::handed ||
            (handed == SingleInstance::HandOff::nobodyListens && !instance.listen(*socket) &&
             SingleInstance::handOff(*socket, files) == SingleInstance::HandOff::handed)) {
            return 0;
        }
    }

    // Copies left by a Tessery that crashed or was killed go; a running one's stay.
    Platform::startInThreadPool([] { WorkingCopy::removeAbandoned(); });
    // While the document is read, so that its window does not pay for them on main.
    Platform::startInThreadPool([] { warmWindowResources(); });
    warmMainThread(&app);

    std::unique_ptr<TesseryApp> tessery;
    try {
        tessery = std::make_unique<TesseryApp>(Platform::UserDefaults::standard());
    } catch (const StartupError& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }

    DocumentScene scene(*tessery, Platform::DocumentController::shared());
    QObject::connect(&instance, &SingleInstance::filesReceived, &scene,
                     [&scene](const QStringList& handed) { scene.openHandedFiles(handed); });
    for (const QString& file : files) {
        scene.openPath(file, nullptr);
    }
    if (scene.windows().empty()) {
        scene.newDocument();
    }
    if (scene.windows().empty()) {
        return 1;
    }
    // A logout or `kill` ends the process as it ends after Quit, writing the settings.
    Platform::quitOnTerminate([] {
        static const Platform::Logger logger(QStringLiteral("Tessery"), QStringLiteral("TesseryApp"));
        logger.notice("Ending on SIGTERM.");
    });
    return QApplication::exec();
}

} // namespace Tessery
