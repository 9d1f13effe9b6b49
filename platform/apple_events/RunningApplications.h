#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

// One running application as the workspace lists it.
struct RunningApplication {
    std::optional<QString> bundleIdentifier;
    std::optional<QUrl> bundleURL;
    qint64 processIdentifier = 0;
    QString localizedName;
};

// The running applications of the user's session. The process has one shared
// provider; tests put their own in place with ScopedRunningApplications.
class RunningApplications {
public:
    virtual ~RunningApplications() = default;

    // In the order the workspace lists them.
    virtual std::vector<RunningApplication> runningApplications() const = 0;
    // The information dictionary of the bundle at the application's bundle URL; none
    // without a bundle URL, a bundle there, or a readable dictionary.
    virtual std::optional<QVariantMap> infoDictionary(const RunningApplication& application) const;

    static std::shared_ptr<RunningApplications> shared();
    static void setShared(std::shared_ptr<RunningApplications> provider);
};

// The provider of this platform: the applications scripted through Apple events
// never run here, so it lists none.
class SystemRunningApplications : public RunningApplications {
public:
    std::vector<RunningApplication> runningApplications() const override;
};

// Makes a provider the shared one while it lives, then puts the previous one back.
class ScopedRunningApplications {
public:
    explicit ScopedRunningApplications(std::shared_ptr<RunningApplications> provider);
    ~ScopedRunningApplications();
    ScopedRunningApplications(const ScopedRunningApplications&) = delete;
    ScopedRunningApplications& operator=(const ScopedRunningApplications&) = delete;

private:
    std::shared_ptr<RunningApplications> m_previous;
};

} // namespace Platform
