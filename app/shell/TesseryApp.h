#pragma once

#include "platform/updates/Updater.h"

#include <memory>
#include <stdexcept>

namespace Platform {
class UserDefaults;
}
namespace Quillmark {
class TokenManager;
}

namespace Tessery {

class PresetManager;
class TessUpdaterDelegate;

// Start-up could not make what the application cannot run without; what() is the
// message the process ends with.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The process-wide objects every window is built from, made once at start-up on the
// main thread: the updater and its delegate, the token manager, the registered
// defaults and the preset store, and menus without icons.
class TesseryApp {
public:
    // A preset store that cannot be opened is logged ("Failed to create
    // PresetManager: …"), then recovered (moved aside, or kept in memory) and told in
    // an alert. Throws StartupError only when not even a store in memory can be made.
    explicit TesseryApp(Platform::UserDefaults& defaults);
    ~TesseryApp();

    TesseryApp(const TesseryApp&) = delete;
    TesseryApp& operator=(const TesseryApp&) = delete;

    Platform::Updater& updater() const { return *m_updater; }
    TessUpdaterDelegate& updaterDelegate() const { return *m_updaterDelegate; }
    Quillmark::TokenManager& tokenManager() const { return *m_tokenManager; }
    const std::shared_ptr<PresetManager>& presetManager() const { return m_presetManager; }
    Platform::UserDefaults& defaults() const { return *m_defaults; }

private:
    Platform::UserDefaults* m_defaults;
    std::unique_ptr<Platform::Updater> m_updater;
    std::unique_ptr<TessUpdaterDelegate> m_updaterDelegate;
    Quillmark::TokenManager* m_tokenManager = nullptr;
    std::shared_ptr<PresetManager> m_presetManager;
};

} // namespace Tessery
