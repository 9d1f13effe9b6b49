/*
 * Identifies the volume and the folder a path lies on, so a recorded folder can be recognised
 * after remounts. VolumeIdentity::of resolves the path with realpath and stats it. It then finds
 * the holding mount in a freshly read mount table and asks ProbedMounts for an id. That id is a
 * UUID read by blkid or from udev's record, else the statfs fsid, and none for FUSE and shares.
 * Probe results are cached by mount id, device number and media sequence. FolderIdentity adds the
 * inode, compares by inode or by path within the file system, and round-trips through JSON.
 */
#include "platform/volumes/VolumeIdentity.h"

#include "platform/concurrency/Mutex.h"
#include "platform/concurrency/MutexLocker.h"
#include "platform/volumes/MountTable.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <blkid.h>
#include <cstring>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <tuple>
#include <utility>

namespace Platform {

namespace {

// The defaults, an unknown source and an empty id, are what probe returns when it finds nothing to
// rely on.
struct Probed {
    VolumeIdentity::Source source = VolumeIdentity::Source::unknown;
    QString id;
};

// compare uses this to choose between comparing inodes and comparing paths; a type outside the
// set, such as vfat, falls back to paths.
bool keepsInodeNumbers(const QString& type) {
    static const QSet<QString> kept = {
        QStringLiteral("ext2"),   QStringLiteral("ext3"),     QStringLiteral("ext4"),
        QStringLiteral("xfs"),    QStringLiteral("btrfs"),    QStringLiteral("f2fs"),
        QStringLiteral("jfs"),    QStringLiteral("reiserfs"), QStringLiteral("zfs"),
        QStringLiteral("nilfs2"), QStringLiteral("bcachefs"), QStringLiteral("hfsplus"),
        QStringLiteral("ntfs"),   QStringLiteral("ntfs3"),
    };
    return kept.contains(type);
}

// What says nothing trustworthy of itself: a user-space file system answers whatever its
// program likes, and a share is another machine's disk.
bool untrusted(const QString& type) {
    static const QSet<QString> shares = {
        QStringLiteral("fuse"),  QStringLiteral("fuseblk"),  QStringLiteral("nfs"),
        QStringLiteral("nfs4"),  QStringLiteral("cifs"),     QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("9p"),       QStringLiteral("sshfs"),
        QStringLiteral("afs"),   QStringLiteral("ceph"),     QStringLiteral("glusterfs"),
        QStringLiteral("davfs"), QStringLiteral("virtiofs"),
    };
    // Any "fuse." subtype counts, for example "fuse.sshfs".
    return type.startsWith(QStringLiteral("fuse.")) || shares.contains(type);
}

QString uuidFromSuperblock(const char* deviceName) {
    blkid_probe probe = blkid_new_probe_from_filename(deviceName);
    if (probe == nullptr) {
        return {};
    }
    // This frees the probe on every return from here on.
    const std::unique_ptr<std::remove_pointer_t<blkid_probe>, decltype(&blkid_free_probe)> owner(
        probe, &blkid_free_probe);
    blkid_probe_enable_superblocks(probe, 1);
    // Only the UUID is asked of superblock probing.
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_UUID);
    const char* value = nullptr;
    // Any nonzero result from blkid_do_safeprobe (nothing found, ambiguous, or error) gives an
    // empty string.
    if (blkid_do_safeprobe(probe) != 0 || blkid_probe_lookup_value(probe, "UUID", &value, nullptr) != 0 ||
        value == nullptr) {
        return {};
    }
    return QString::fromUtf8(value);
}

// Read as the disk's own superblock says, else as udev recorded it when the disk came
// (a user who may not read the device still reads udev's record).
QString uuidOf(dev_t device, const QString& source) {
    // Major 0 is an unnamed device with no block device behind it, so the lookup by number is
    // skipped.
    if (major(device) != 0) {
        // blkid returns an allocated name, which is freed once it has been probed.
        if (char* name = blkid_devno_to_devname(device)) {
            const QString uuid = uuidFromSuperblock(name);
            ::free(name);
            if (!uuid.isEmpty()) {
                return uuid;
            }
        }
    }
    // The mount's source is tried when the number gives no name or no UUID, for example
    // "/dev/sdb1".
    if (source.startsWith(QStringLiteral("/dev/"))) {
        const QString uuid = uuidFromSuperblock(QFile::encodeName(source).constData());
        if (!uuid.isEmpty()) {
            return uuid;
        }
    }
    // For device 8:17 this opens "/run/udev/data/b8:17".
    QFile record(QStringLiteral("/run/udev/data/b%1:%2").arg(major(device)).arg(minor(device)));
    if (major(device) != 0 && record.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : record.readAll().split('\n')) {
            if (line.startsWith("E:ID_FS_UUID=")) {
                // The prefix "E:ID_FS_UUID=" is 13 characters long, so mid(13) is the UUID itself.
                return QString::fromUtf8(line.mid(13));
            }
        }
    }
    return {};
}

// The kernel's id, unless it is only the device number again (FAT and exFAT make it so):
// then another card in the same reader would have the same one.
QString fsidOf(const QString& path, dev_t device) {
    struct statfs status {};
    if (::statfs(QFile::encodeName(path).constData(), &status) != 0) {
        return {};
    }
    unsigned int words[2] = {};
    static_assert(sizeof(status.f_fsid) == sizeof(words));
    // The fsid is read as two 32-bit words; the static_assert keeps the copy exactly its size.
    std::memcpy(words, &status.f_fsid, sizeof(words));
    // This is the kernel's packed device number: the low 8 bits of minor, major above them, then
    // the rest of minor. Device 8:17 gives 0x811.
    const auto encoded = static_cast<unsigned int>((minor(device) & 0xffU) | (major(device) << 8U) |
                                                   ((minor(device) & ~0xffU) << 12U));
    // An all-zero fsid, or one that is just the packed device number, says nothing beyond the
    // device and is rejected.
    if ((words[0] == 0 && words[1] == 0) || (words[0] == encoded && words[1] == 0)) {
        return {};
    }
    // Two zero-padded 8-digit hex words are followed by "@major:minor", so the same fsid on
    // another device number gives another id.
    return QStringLiteral("fsid:%1%2@%3:%4")
        .arg(words[0], 8, 16, QLatin1Char('0'))
        .arg(words[1], 8, 16, QLatin1Char('0'))
        .arg(major(device))
        .arg(minor(device));
}

Probed probe(const MountTable::Entry& mount, const QString& path, dev_t device) {
    // Untrusted types are rejected before any disk access.
    if (untrusted(mount.fileSystemType)) {
        return {};
    }
    if (const QString uuid = uuidOf(device, mount.source); !uuid.isEmpty()) {
        return {VolumeIdentity::Source::uuid, QStringLiteral("uuid:") + uuid};
    }
    if (const QString fsid = fsidOf(path, device); !fsid.isEmpty()) {
        return {VolumeIdentity::Source::fsid, fsid};
    }
    return {};
}

// The block device's media sequence number: the kernel counts up each time a device gets
// new media (a card put in, a loop device attached). None where it does not keep one.
std::optional<std::uint64_t> mediaSequence(dev_t device) {
    QFile file(QStringLiteral("/sys/dev/block/%1:%2/diskseq").arg(major(device)).arg(minor(device)));
    // Without a block device there is no sysfs entry to read.
    if (major(device) == 0 || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    bool read = false;
    // trimmed drops the trailing newline before the number is parsed.
    const std::uint64_t sequence = file.readAll().trimmed().toULongLong(&read);
    return read ? std::optional(sequence) : std::nullopt;
}

// What was probed, per mount of a device's media. A mount id is given again once its
// mount has gone, and a reader's device number outlives its card, so only the media's
// sequence number tells a card from the next: where there is none, the disk is probed
// at each look.
class ProbedMounts {
public:
    static ProbedMounts& instance() {
        static ProbedMounts mounts;
        return mounts;
    }

    Probed of(const MountTable::Entry& mount, const QString& path, dev_t device) {
        const std::optional<std::uint64_t> sequence = mediaSequence(device);
        if (!sequence) {
            // With no sequence number, nothing is cached and the disk is probed on every call.
            return probe(mount, path, device);
        }
        // All three values must match for a cached answer to be reused.
        const std::tuple key{mount.mountId, std::uint64_t(device), *sequence};
        {
            MutexLocker lock(m_mutex);
            if (const auto found = m_probed.find(key); found != m_probed.end()) {
                return found->second;
            }
        }
        // The probe runs outside the lock so that slow disk reads do not block other lookups; if
        // two threads probe the same key, insert_or_assign keeps the last one.
        Probed probed = probe(mount, path, device);
        MutexLocker lock(m_mutex);
        m_probed.insert_or_assign(key, probed);
        return probed;
    }

private:
    Mutex m_mutex;
    std::map<std::tuple<int, std::uint64_t, std::uint64_t>, Probed> m_probed GUARDED_BY(m_mutex);
};

} // namespace

bool VolumeIdentity::sameAs(const VolumeIdentity& other) const {
    // Two unknown volumes are never the same, even though both ids are empty.
    return known() && other.known() && id == other.id;
}

std::optional<VolumeIdentity> VolumeIdentity::of(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    // realpath fails when the path does not exist. Otherwise it allocates the result, which is
    // freed once decoded.
    char* resolved = ::realpath(encoded.constData(), nullptr);
    if (resolved == nullptr) {
        return std::nullopt;
    }
    const QString canonical = QFile::decodeName(resolved);
    ::free(resolved);
    struct stat status {};
    // st_dev decides between stacked mounts at the same mount point in holding.
    if (::stat(QFile::encodeName(canonical).constData(), &status) != 0) {
        return std::nullopt;
    }
    // The mount table is read anew on each call, so it reflects mounts as they are now.
    const std::optional<MountTable::Entry> mount = MountTable::read().holding(canonical, status.st_dev);
    if (!mount) {
        return std::nullopt;
    }
    const Probed probed = ProbedMounts::instance().of(*mount, canonical, status.st_dev);
    VolumeIdentity identity;
    identity.source = probed.source;
    identity.id = probed.id;
    identity.fileSystemType = mount->fileSystemType;
    identity.mountPoint = mount->mountPoint;
    identity.pathWithin = mount->pathWithin(canonical);
    identity.keepsInodes = keepsInodeNumbers(mount->fileSystemType);
    return identity;
}

std::optional<FolderIdentity> FolderIdentity::of(const QString& path) {
    std::optional<VolumeIdentity> volume = VolumeIdentity::of(path);
    struct stat status {};
    // The inode comes from stat of the given path, which follows links to the target.
    if (!volume || ::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return FolderIdentity{std::move(*volume), std::uint64_t(status.st_ino)};
}

FolderIdentity::Sameness FolderIdentity::compare(const FolderIdentity& recorded) const {
    if (!volume.known() || !recorded.volume.known()) {
        return Sameness::unknown;
    }
    if (!volume.sameAs(recorded.volume)) {
        return Sameness::other;
    }
    // keepsInodes comes from this side's file system type. With the same id, both sides are the
    // same volume.
    const bool same =
        volume.keepsInodes ? inode == recorded.inode : volume.pathWithin == recorded.volume.pathWithin;
    return same ? Sameness::same : Sameness::other;
}

namespace {

// These names are the strings fromJson accepts.
QString sourceName(VolumeIdentity::Source source) {
    switch (source) {
    case VolumeIdentity::Source::uuid:
        return QStringLiteral("uuid");
    case VolumeIdentity::Source::fsid:
        return QStringLiteral("fsid");
    case VolumeIdentity::Source::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace

QJsonObject FolderIdentity::toJson() const {
    return {
        {QStringLiteral("source"), sourceName(volume.source)},
        {QStringLiteral("id"), volume.id},
        {QStringLiteral("type"), volume.fileSystemType},
        {QStringLiteral("mountPoint"), volume.mountPoint},
        {QStringLiteral("pathWithin"), volume.pathWithin},
        {QStringLiteral("keepsInodes"), volume.keepsInodes},
        // As text: a JSON number loses the top bits of a 64-bit inode.
        {QStringLiteral("inode"), QString::number(inode)},
    };
}

std::optional<FolderIdentity> FolderIdentity::fromJson(const QJsonObject& object) {
    const QString source = object.value(QStringLiteral("source")).toString();
    bool inodeRead = false;
    // The inode is stored as text by toJson, so a missing or non-numeric value fails here.
    const std::uint64_t inode = object.value(QStringLiteral("inode")).toString().toULongLong(&inodeRead);
    // keepsInodes and pathWithin must have the right JSON types. The other string fields default
    // to empty when absent.
    if (!inodeRead || !object.value(QStringLiteral("keepsInodes")).isBool() ||
        !object.value(QStringLiteral("pathWithin")).isString()) {
        return std::nullopt;
    }
    FolderIdentity identity;
    if (source == QLatin1String("uuid")) {
        identity.volume.source = VolumeIdentity::Source::uuid;
    } else if (source == QLatin1String("fsid")) {
        identity.volume.source = VolumeIdentity::Source::fsid;
    } else if (source != QLatin1String("unknown")) {
        return std::nullopt;
    }
    identity.volume.id = object.value(QStringLiteral("id")).toString();
    // A known source requires a non-empty id, as probe always produces.
    if (identity.volume.known() && identity.volume.id.isEmpty()) {
        return std::nullopt;
    }
    identity.volume.fileSystemType = object.value(QStringLiteral("type")).toString();
    identity.volume.mountPoint = object.value(QStringLiteral("mountPoint")).toString();
    identity.volume.pathWithin = object.value(QStringLiteral("pathWithin")).toString();
    identity.volume.keepsInodes = object.value(QStringLiteral("keepsInodes")).toBool();
    identity.inode = inode;
    return identity;
}

} // namespace Platform
