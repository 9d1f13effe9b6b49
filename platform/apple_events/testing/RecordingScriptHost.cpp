/*
 * Test double for the script host. loadScript and compileSource hand out RecordingScript objects
 * that send every Apple event and every whole-script run back to the host. The host logs each one
 * as a Call and returns the answer set up for that handler name. All setup, logs and lookups share
 * one mutex.
 */
#include "platform/apple_events/testing/RecordingScriptHost.h"

#include "platform/concurrency/MutexLocker.h"

namespace Testing {

using Platform::MutexLocker;

// Keeps a reference to its host, so the host must outlive every script it returned.
class RecordingScript : public Platform::CompiledScript {
public:
    RecordingScript(RecordingScriptHost& host, QUrl url, std::optional<QString> source)
        : m_host(host)
        , m_url(std::move(url))
        , m_source(std::move(source)) {}

    std::optional<QString> source() const override { return m_source; }
    Platform::ScriptResult executeAppleEvent(const Platform::AppleEvent& event) override {
        return m_host.respond(m_url, event);
    }
    Platform::ScriptResult execute() override { return m_host.respondToScript(m_url); }

private:
    RecordingScriptHost& m_host;
    QUrl m_url;
    std::optional<QString> m_source;
};

void RecordingScriptHost::answer(const QString& handler, const Platform::AppleEventDescriptor& result) {
    MutexLocker lock(m_mutex);
    // A later answer or fail for the same handler replaces the earlier one, because both write the
    // same map entry.
    m_answers[handler] = Platform::ScriptResult{result, std::nullopt};
}

void RecordingScriptHost::fail(const QString& handler, const QVariantMap& errorInfo) {
    MutexLocker lock(m_mutex);
    m_answers[handler] = Platform::ScriptResult{{}, errorInfo};
}

void RecordingScriptHost::answerScript(const Platform::AppleEventDescriptor& result) {
    MutexLocker lock(m_mutex);
    m_scriptAnswer = Platform::ScriptResult{result, std::nullopt};
}

void RecordingScriptHost::failScript(const QVariantMap& errorInfo) {
    MutexLocker lock(m_mutex);
    m_scriptAnswer = Platform::ScriptResult{{}, errorInfo};
}

void RecordingScriptHost::setSource(std::optional<QString> source) {
    MutexLocker lock(m_mutex);
    m_source = std::move(source);
}

void RecordingScriptHost::refuseLoading(const QVariantMap& errorInfo) {
    MutexLocker lock(m_mutex);
    m_loadError = errorInfo;
}

std::vector<RecordingScriptHost::Call> RecordingScriptHost::calls() const {
    MutexLocker lock(m_mutex);
    return m_calls;
}

std::vector<Platform::AppleEvent> RecordingScriptHost::events() const {
    std::vector<Platform::AppleEvent> result;
    // events() and handlers() both filter one locked snapshot on the same condition. Their entries
    // therefore line up index by index when no call happens in between. Whole-script runs are left
    // out of both.
    for (const Call& call : calls()) {
        if (call.event) {
            result.push_back(*call.event);
        }
    }
    return result;
}

QStringList RecordingScriptHost::handlers() const {
    QStringList result;
    for (const Call& call : calls()) {
        if (call.event) {
            result << call.handler;
        }
    }
    return result;
}

std::vector<QUrl> RecordingScriptHost::loadedScripts() const {
    MutexLocker lock(m_mutex);
    return m_loaded;
}

QStringList RecordingScriptHost::compiledSources() const {
    MutexLocker lock(m_mutex);
    return m_compiled;
}

std::shared_ptr<Platform::CompiledScript> RecordingScriptHost::loadScript(const QUrl& url,
                                                                          QVariantMap& errorInfo) {
    MutexLocker lock(m_mutex);
    // No method clears m_loadError, so once loading is refused every later load and compile fails.
    // Nothing is added to m_loaded or m_compiled then.
    if (m_loadError) {
        errorInfo = *m_loadError;
        return nullptr;
    }
    m_loaded.push_back(url);
    // The script copies m_source as it is now, so a later setSource does not change scripts
    // already loaded.
    return std::make_shared<RecordingScript>(*this, url, m_source);
}

std::shared_ptr<Platform::CompiledScript> RecordingScriptHost::compileSource(const QString& source,
                                                                             QVariantMap& errorInfo) {
    MutexLocker lock(m_mutex);
    if (m_loadError) {
        errorInfo = *m_loadError;
        return nullptr;
    }
    m_compiled << source;
    // A compiled script reports the text it was compiled from and has an empty URL, which its
    // recorded calls carry.
    return std::make_shared<RecordingScript>(*this, QUrl(), source);
}

Platform::ScriptResult RecordingScriptHost::respond(const QUrl& scriptURL,
                                                    const Platform::AppleEvent& event) {
    // The event is read before the lock is taken, so the lock covers only the log entry and the
    // lookup.
    const auto name = event.paramDescriptorForKeyword(Platform::DescriptorCodes::subroutineName);
    // An event with no subroutine name, or with one that is not text, is recorded and looked up
    // under the empty handler name.
    const QString handler = name ? name->stringValue().value_or(QString()) : QString();
    MutexLocker lock(m_mutex);
    m_calls.push_back(Call{scriptURL, handler, event});
    const auto answer = m_answers.find(handler);
    // Handlers with no answer set up get a default-constructed ScriptResult.
    return answer == m_answers.end() ? Platform::ScriptResult{} : answer->second;
}

Platform::ScriptResult RecordingScriptHost::respondToScript(const QUrl& scriptURL) {
    MutexLocker lock(m_mutex);
    // Whole-script runs are logged with an empty handler and no event. They all share the one
    // answer from answerScript or failScript.
    m_calls.push_back(Call{scriptURL, QString(), std::nullopt});
    return m_scriptAnswer;
}

} // namespace Testing
