#pragma once

#include "platform/concurrency/ThreadRole.h"
#include "platform/volumes/VolumeIdentity.h"

#include <QString>
#include <optional>

namespace Platform {

class UserDefaults;

// The folder a document was last saved into, kept in the user defaults with what proves
// it: the folder itself on its disk, not its path. A save dialog starts there while that
// folder still stands at its path, and never in what stands there once it has gone (the
// bare mount point of a removed disk, a folder made anew in place of a renamed one).
class LastSaveFolder {
public:
    static inline const QString defaultsKey = QStringLiteral("LastSaveFolder");

    explicit LastSaveFolder(UserDefaults& defaults)
        : m_defaults(&defaults) {}

    // A save has just written into `folder`, which is `identity`.
    void note(const QString& folder, const FolderIdentity& identity);
    // The folder last saved into, while it is still that folder; none when it has gone
    // or nothing was saved yet. Reads the disk.
    std::optional<QString> folder() const EXCLUDES(Platform::mainThread);

private:
    UserDefaults* m_defaults;
};

} // namespace Platform
