#include "app/shell/ApplicationMain.h"

#include "app/shell/DocumentScene.h"
#include "app/shell/DocumentWindow.h"
#include "app/shell/TesseryApp.h"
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

    std::unique_ptr<TesseryApp> tessery;
    try {
        tessery = std::make_unique<TesseryApp>(Platform::UserDefaults::standard());
    } catch (const StartupError& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }

    DocumentScene scene(*tessery, Platform::DocumentController::shared());
    for (const QString& file : files) {
        scene.openPath(file, nullptr);
    }
    if (scene.windows().empty()) {
        scene.newDocument();
    }
    if (scene.windows().empty()) {
        return 1;
    }
    return QApplication::exec();
}

} // namespace Tessery
