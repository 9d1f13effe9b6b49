#pragma once

#include <QString>
#include <QStringList>

namespace Testing {

// Disks for tests: ext4, XFS or FAT file systems in image files, mounted on loop devices in a mount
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

    // What a disk is formatted as: ext4 and XFS keep inode numbers across mounts, FAT (a
    // camera's card) makes them up at each mount and knows its volume by a 32-bit serial.
    enum class Format { ext4, xfs, vfat };
    // Whether this kernel mounts `format` (FAT is often left out of small kernels).
    static bool mounts(Format format);

    bool available() const { return m_whyNot.isEmpty(); }
    const QString& whyNot() const { return m_whyNot; }

    // Makes the image `name` in the folder (16 MB, XFS's least 300 MB sparse), once; false
    // when mkfs fails.
    bool make(const QString& name, Format format = Format::ext4);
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
