/*
 * Keeps the process-wide running-applications provider behind a mutex, and looks up an
 * application's information dictionary through its bundle URL. shared hands out a copy of the
 * shared_ptr under the lock, so a caller's provider stays alive even if setShared replaces it
 * meanwhile. setShared with null restores the system provider, so shared never answers null.
 * ScopedRunningApplications saves the current provider when built and restores it when destroyed.
 */
#include "platform/apple_events/RunningApplications.h"

#include "platform/apple_events/ResourceBundle.h"
#include "platform/concurrency/MutexLocker.h"

namespace Platform {

namespace {

struct SharedProvider {
    Mutex mutex;
    std::shared_ptr<RunningApplications>
        provider GUARDED_BY(mutex) = std::make_shared<SystemRunningApplications>();
};

SharedProvider& sharedProvider() {
    // A function-local static is built on first use, and C++ makes that initialisation
    // thread-safe.
    static SharedProvider shared;
    return shared;
}

} // namespace

std::optional<QVariantMap> RunningApplications::infoDictionary(const RunningApplication& application) const {
    if (!application.bundleURL) {
        return std::nullopt;
    }
    const auto bundle = ResourceBundle::open(*application.bundleURL);
    if (!bundle) {
        return std::nullopt;
    }
    return bundle->infoDictionary();
}

std::shared_ptr<RunningApplications> RunningApplications::shared() {
    SharedProvider& shared = sharedProvider();
    MutexLocker lock(shared.mutex);
    return shared.provider;
}

void RunningApplications::setShared(std::shared_ptr<RunningApplications> provider) {
    SharedProvider& shared = sharedProvider();
    MutexLocker lock(shared.mutex);
    shared.provider = provider ? std::move(provider) : std::make_shared<SystemRunningApplications>();
}

// Always empty on this platform.
std::vector<RunningApplication> SystemRunningApplications::runningApplications() const {
    return {};
}

ScopedRunningApplications::ScopedRunningApplications(std::shared_ptr<RunningApplications> provider)
    : m_previous(RunningApplications::shared()) {
    RunningApplications::setShared(std::move(provider));
}

ScopedRunningApplications::~ScopedRunningApplications() {
    RunningApplications::setShared(std::move(m_previous));
}

} // namespace Platform
