#include "platform/apple_events/ScriptHost.h"

#include <QFileInfo>
#include <mutex>

namespace Platform {

namespace {

// The error numbers the other platform reports for these cases.
constexpr int fileNotFoundError = -43;
constexpr int scriptSystemError = -1750;

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<ScriptHost>& sharedHost() {
    static std::shared_ptr<ScriptHost> host = std::make_shared<UnavailableScriptHost>();
    return host;
}

} // namespace

std::shared_ptr<ScriptHost> ScriptHost::shared() {
    std::lock_guard lock(sharedMutex());
    return sharedHost();
}

void ScriptHost::setShared(std::shared_ptr<ScriptHost> host) {
    std::lock_guard lock(sharedMutex());
    sharedHost() = host ? std::move(host) : std::make_shared<UnavailableScriptHost>();
}

std::shared_ptr<CompiledScript> UnavailableScriptHost::loadScript(const QUrl& url, QVariantMap& errorInfo) {
    const QFileInfo file(url.toLocalFile());
    if (!url.isLocalFile() || !file.exists()) {
        errorInfo = {{AppleScriptErrorMessage,
                      QStringLiteral("The file “%1” couldn’t be opened because there is no such file.")
                          .arg(file.fileName())},
                     {AppleScriptErrorNumber, fileNotFoundError}};
        return nullptr;
    }
    errorInfo = {
        {AppleScriptErrorMessage, QStringLiteral("No AppleScript engine is available on this system.")},
        {AppleScriptErrorNumber, scriptSystemError}};
    return nullptr;
}

std::shared_ptr<CompiledScript> UnavailableScriptHost::compileSource(const QString&, QVariantMap& errorInfo) {
    errorInfo = {
        {AppleScriptErrorMessage, QStringLiteral("No AppleScript engine is available on this system.")},
        {AppleScriptErrorNumber, scriptSystemError}};
    return nullptr;
}

ScopedScriptHost::ScopedScriptHost(std::shared_ptr<ScriptHost> host)
    : m_previous(ScriptHost::shared()) {
    ScriptHost::setShared(std::move(host));
}

ScopedScriptHost::~ScopedScriptHost() {
    ScriptHost::setShared(std::move(m_previous));
}

} // namespace Platform
