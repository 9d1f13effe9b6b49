#pragma once

#include <QString>
#include <optional>

namespace Platform {

class Updater;

// What the application decides for its updater.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    // The feed to read instead of the bundle's; none keeps the bundle's.
    virtual std::optional<QString> feedURLString(Updater& updater) = 0;
};

} // namespace Platform
