#pragma once

#include <QString>
#include <QStringList>

namespace Testing {

// Disks for tests: ext4 file systems in image files, mounted on loop devices in a mount
// namespace of the test process's own. Make one before the code under test starts its
// threads, so they share the namespace. Each image is a disk of its own (its own UUID),
// which is the same disk each time it is mounted again.
class LoopDrives {
public:
    // Enters the namespace; available() says whether disks can be mounted here, and
    // why not when they cannot (no CAP_SYS_ADMIN, no mkfs.ext4, no loop devices).
    explicit LoopDrives(QString folder);
    ~LoopDrives();
    LoopDrives(const LoopDrives&) = delete;
    LoopDrives& operator=(const LoopDrives&) = delete;

    bool available() const { return m_whyNot.isEmpty(); }
    const QString& whyNot() const { return m_whyNot; }

    // Makes the image `name` in the folder (16 MB), once; false when mkfs fails.
    bool make(const QString& name);
    // Mounts the image `name` at `mountPoint` (made if need be).
    bool mount(const QString& name, const QString& mountPoint);
    // As the disk's cable pulled once its writes are done: gone for every reader.
    static bool unmount(const QString& mountPoint);

private:
    QString m_folder;
    QString m_whyNot;
    QStringList m_mounted;
};

} // namespace Testing
