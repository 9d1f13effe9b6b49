#include "app/shell/TesseryApp.h"

#include "app/data/AppDefaults.h"
#include "app/data/presets/PresetStore.h"
#include "app/data/presets/PresetStoreRecovery.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/ErrorWords.h"
#include "session_core/tokens/SessionTokenManager.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "updater/TessUpdaterDelegate.h"
#include "updater/UpdateAlertDriver.h"

#include <QCoreApplication>
#include <QDate>

namespace Tessery {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("TesseryApp"));
    return instance;
}

// The application starts whatever state the store is in: a store that cannot be
// read is moved aside, a folder that cannot be written keeps presets in memory, and
// the user is told which file and why before any window opens.
std::shared_ptr<PresetManager> openPresets() {
    try {
        return openPresetStore();
    } catch (const std::exception& error) {
        logger().error("Failed to create PresetManager: %{public}s", Platform::describe(error));
        RecoveredPresetStore recovered;
        try {
            recovered = recoverPresetStore(error, QDate::currentDate());
        } catch (const std::exception& again) {
            logger().error("Failed to keep presets in memory: %{public}s", Platform::describe(again));
            throw StartupError("Failed to create PresetManager");
        }
        if (recovered.inMemory) {
            logger().error("Presets are kept in memory: %{public}s", recovered.failureReason);
        } else {
            logger().error("Moved the unreadable preset store to %{public}s", recovered.movedTo);
        }
        // No window yet: an alert of its own, in sentences as every alert is.
        TessUI::Dialogs::showAlert(
            nullptr, {.title = QStringLiteral("Presets"),
                      .description = recovered.description,
                      .failureReason = Platform::asSentences(recovered.failureReason),
                      .recoverySuggestion = Platform::asSentences(recovered.recoverySuggestion)});
        return std::move(recovered.manager);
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
