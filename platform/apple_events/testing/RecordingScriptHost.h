#pragma once

#include "platform/apple_events/ScriptHost.h"
#include "platform/concurrency/Mutex.h"

#include <QStringList>
#include <map>
#include <vector>

namespace Testing {

// A script host for tests: the capture application cannot run on this platform, so
// tests load "scripts" from it that record every event they are given and answer
// with the descriptors (or error dictionaries) the test set up per handler name.
// Unanswered handlers answer the null descriptor.
class RecordingScriptHost : public Platform::ScriptHost {
public:
    struct Call {
        QUrl scriptURL;
        QString handler; // empty for a whole-script run
        std::optional<Platform::AppleEvent> event;
    };

    void answer(const QString& handler, const Platform::AppleEventDescriptor& result);
    void fail(const QString& handler, const QVariantMap& errorInfo);
    // Answer of a whole-script run (and of compiled sources).
    void answerScript(const Platform::AppleEventDescriptor& result);
    void failScript(const QVariantMap& errorInfo);
    // Source text the loaded scripts report; none by default.
    void setSource(std::optional<QString> source);
    // Makes loading fail with this dictionary (empty: fail without one).
    void refuseLoading(const QVariantMap& errorInfo);

    std::vector<Call> calls() const;
    std::vector<Platform::AppleEvent> events() const;
    QStringList handlers() const;
    std::vector<QUrl> loadedScripts() const;
    QStringList compiledSources() const;

    std::shared_ptr<Platform::CompiledScript> loadScript(const QUrl& url, QVariantMap& errorInfo) override;
    std::shared_ptr<Platform::CompiledScript> compileSource(const QString& source,
                                                            QVariantMap& errorInfo) override;

private:
    friend class RecordingScript;
    Platform::ScriptResult respond(const QUrl& scriptURL, const Platform::AppleEvent& event)
        EXCLUDES(m_mutex);
    Platform::ScriptResult respondToScript(const QUrl& scriptURL) EXCLUDES(m_mutex);

    mutable Platform::Mutex m_mutex;
    std::map<QString, Platform::ScriptResult> m_answers GUARDED_BY(m_mutex);
    Platform::ScriptResult m_scriptAnswer GUARDED_BY(m_mutex);
    std::optional<QString> m_source GUARDED_BY(m_mutex);
    std::optional<QVariantMap> m_loadError GUARDED_BY(m_mutex);
    std::vector<Call> m_calls GUARDED_BY(m_mutex);
    std::vector<QUrl> m_loaded GUARDED_BY(m_mutex);
    QStringList m_compiled GUARDED_BY(m_mutex);
};

} // namespace Testing
