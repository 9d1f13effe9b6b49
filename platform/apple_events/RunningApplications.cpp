#include "platform/apple_events/RunningApplications.h"

#include "platform/apple_events/ResourceBundle.h"

#include <mutex>

namespace Platform {

namespace {

std::mutex& sharedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<RunningApplications>& sharedProvider() {
    static std::shared_ptr<RunningApplications> provider = std::make_shared<SystemRunningApplications>();
    return provider;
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
    std::lock_guard lock(sharedMutex());
    return sharedProvider();
}

void RunningApplications::setShared(std::shared_ptr<RunningApplications> provider) {
    std::lock_guard lock(sharedMutex());
    sharedProvider() = provider ? std::move(provider) : std::make_shared<SystemRunningApplications>();
}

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
