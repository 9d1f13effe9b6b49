/*
 * Keeps the process-wide script host behind a mutex, and supplies the host used when none is set,
 * which loads and compiles nothing. Its failures fill the error dictionary with a message and a
 * number under the keys from CompiledScript.h, so callers can report them like any script error.
 * ScopedScriptHost puts a host in place for its lifetime and restores the previous one on
 * destruction. Nested scopes must end in reverse order, or an older host returns too early.
 */
#include "platform/apple_events/ScriptHost.h"

#include "platform/concurrency/MutexLocker.h"

#include <QFileInfo>

namespace Platform {

namespace {

// The error numbers the other platform reports for these cases.
constexpr int fileNotFoundError = -43;
constexpr int scriptSystemError = -1750;

struct SharedHost {
    Mutex mutex;
    std::shared_ptr<ScriptHost> host GUARDED_BY(mutex) = std::make_shared<UnavailableScriptHost>();
};

SharedHost& sharedHost() {
    static SharedHost shared;
    return shared;
}

} // namespace

std::shared_ptr<ScriptHost> ScriptHost::shared() {
    SharedHost& shared = sharedHost();
    MutexLocker lock(shared.mutex);
    return shared.host;
}

void ScriptHost::setShared(std::shared_ptr<ScriptHost> host) {
    SharedHost& shared = sharedHost();
    MutexLocker lock(shared.mutex);
    // Null means reset: the unavailable host comes back, so shared never answers null.
    shared.host = host ? std::move(host) : std::make_shared<UnavailableScriptHost>();
}

std::shared_ptr<CompiledScript> UnavailableScriptHost::loadScript(const QUrl& url, QVariantMap& errorInfo) {
    const QFileInfo file(url.toLocalFile());
    // A non-local URL or a missing file reports -43 with the file name, e.g. “a.scpt”. An existing
    // file still fails, with -1750, since nothing can load it.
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

// The source is ignored: compiling always fails with -1750.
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
