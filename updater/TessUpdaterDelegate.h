#pragma once

#include "platform/defaults/UserDefaults.h"
#include "platform/updates/Updater.h"
#include "platform/updates/UpdaterDelegate.h"

#include <optional>

namespace Tessery {

// The updater's delegate: it registers the default of "TessIncludeBetas" from the
// bundle's update channel when made, and while beta releases are on it points the
// updater at the beta feed (the release feed's "/<bundle id>/releases/" turned into
// "/<bundle id>/betas/"); otherwise it leaves the feed to the updater.
class TessUpdaterDelegate : public Platform::UpdaterDelegate {
public:
    explicit TessUpdaterDelegate(Platform::Updater::Bundle bundle = Platform::Updater::Bundle::main(),
                                 Platform::UserDefaults& defaults = Platform::UserDefaults::standard());

    // One per process, made on first use with this build's bundle.
    static TessUpdaterDelegate& shared();

    std::optional<QString> feedURLString() const;
    std::optional<QString> feedURLString(Platform::Updater& updater) override;

private:
    Platform::Updater::Bundle m_bundle;
    Platform::UserDefaults& m_defaults;
};

} // namespace Tessery
