#include "app/shell/TesseryApp.h"

#include "app/data/AppDefaults.h"
#include "app/data/PresetStore.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "session_core/tokens/SessionTokenManager.h"
#include "updater/TessUpdaterDelegate.h"
#include "updater/UpdateAlertDriver.h"

#include <QCoreApplication>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("TesseryApp"));
    return instance;
}

std::shared_ptr<PresetManager> openPresets() {
    try {
        return openPresetStore();
    } catch (const std::exception& error) {
        logger().error("Failed to create PresetManager: %{public}s", Platform::describe(error));
        throw StartupError("Failed to create PresetManager");
    }
}

} // namespace

TesseryApp::TesseryApp(Platform::UserDefaults& defaults)
    : m_defaults(&defaults)
    , m_updater(std::make_unique<Platform::Updater>(defaults)) {
    m_tokenManager = &Keelstone::sessionTokenManager();
    registerAppDefaults(defaults);
    // The delegate registers the beta default from the channel and follows it for the feed.
    m_updaterDelegate = std::make_unique<TessUpdaterDelegate>(Platform::Updater::Bundle::main(), defaults);
    m_updater->setDelegate(m_updaterDelegate.get());
    m_updater->setUserDriver(std::make_unique<UpdateAlertDriver>());
    m_updater->start();
    m_presetManager = openPresets();
    QCoreApplication::setAttribute(Qt::AA_DontShowIconsInMenus);
}

TesseryApp::~TesseryApp() = default;

} // namespace Tessery
