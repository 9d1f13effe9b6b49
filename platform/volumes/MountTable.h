#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <sys/types.h>

namespace Platform {

// The mounts this process sees, as the kernel lists them in /proc/self/mountinfo.
class MountTable {
public:
    struct Entry {
        // Unique while the mount lasts; a disk mounted anew gets a new one.
        int mountId = 0;
        unsigned int major = 0;
        unsigned int minor = 0;
        // The folder of the file system mounted here ("/" unless a bind mount of a part).
        QString root;
        QString mountPoint;
        QString fileSystemType;
        // The device or share mounted, as the mount names it.
        QString source;

        // Where `canonical`, a path beneath the mount point, lies inside the file system.
        QString pathWithin(const QString& canonical) const;
    };

    // The table as it stands now; empty when it cannot be read.
    static MountTable read();
    // Parses the text of a mountinfo file; lines it cannot read are passed over.
    static MountTable parse(const QByteArray& text);

    // The mount that holds `canonical` (a path without links or dots), on `device`: the
    // deepest mount point above it, the last mounted there when mounts are stacked.
    std::optional<Entry> holding(const QString& canonical, dev_t device) const;

    const QList<Entry>& entries() const { return m_entries; }

private:
    QList<Entry> m_entries;
};

} // namespace Platform
