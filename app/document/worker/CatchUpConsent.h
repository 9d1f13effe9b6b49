#pragma once

#include <QMetaType>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace Tessery {

class StorageCoordinator;

// What the user's answer to a catch-up's question applies to: the folder that appeared at
// the capture folder's path, not proven the one its files were counted in, as the watcher
// `watcher` watches it after `departures` departures of the capture folder. An answer
// given once another folder is at the path, or the folder went and came again, applies
// to nothing.
struct CatchUpConsent {
    // Compared with the current watcher, never followed.
    const StorageCoordinator* watcher = nullptr;
    std::uint64_t departures = 0;
    QString folder;
    // What the question said counting it does: files added, counted files read again.
    std::size_t adding = 0;
    std::size_t rereading = 0;

    friend bool operator==(const CatchUpConsent&, const CatchUpConsent&) = default;
};

} // namespace Tessery

Q_DECLARE_METATYPE(Tessery::CatchUpConsent)
