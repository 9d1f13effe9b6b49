#pragma once

#include "platform/apple_events/CompiledScript.h"

#include <QUrl>
#include <memory>

namespace Platform {

// Loads and compiles scripts. The process has one shared host; tests put their own
// in place with ScopedScriptHost.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;

    // The compiled script stored at the file URL; null with `errorInfo` filled (or
    // left empty) when it cannot be loaded.
    virtual std::shared_ptr<CompiledScript> loadScript(const QUrl& url, QVariantMap& errorInfo) = 0;
    // A script compiled from source text; null with `errorInfo` filled when it cannot be.
    virtual std::shared_ptr<CompiledScript> compileSource(const QString& source, QVariantMap& errorInfo) = 0;

    static std::shared_ptr<ScriptHost> shared();
    static void setShared(std::shared_ptr<ScriptHost> host);
};

// The host of this platform: there is no AppleScript engine here, so nothing loads
// and nothing compiles; the error dictionaries say why.
class UnavailableScriptHost : public ScriptHost {
public:
    std::shared_ptr<CompiledScript> loadScript(const QUrl& url, QVariantMap& errorInfo) override;
    std::shared_ptr<CompiledScript> compileSource(const QString& source, QVariantMap& errorInfo) override;
};

// Makes a host the shared one while it lives, then puts the previous one back.
class ScopedScriptHost {
public:
    explicit ScopedScriptHost(std::shared_ptr<ScriptHost> host);
    ~ScopedScriptHost();
    ScopedScriptHost(const ScopedScriptHost&) = delete;
    ScopedScriptHost& operator=(const ScopedScriptHost&) = delete;

private:
    std::shared_ptr<ScriptHost> m_previous;
};

} // namespace Platform
