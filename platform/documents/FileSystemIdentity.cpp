/*
 * Identifies the file system under a path from stat(), statfs() and the process's mount table. The
 * line of the file's device whose mount point holds the path most closely gives the mount point
 * and source, and a source under /dev/ is looked up among the udev by-uuid and by-label links for
 * the UUID and label. sameAs() compares by the strongest mark both sides carry,
 * holdsMountPointOf() asks of() about the folder above a disk's mount point, and text() and
 * fromText() carry an identity through compact JSON.
 */
#include "platform/documents/FileSystemIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cstring>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

namespace Platform {

namespace {

// mountinfo escapes blanks, tabs, new lines and backslashes as octal.
QString unescaped(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype at = 0; at < field.size(); ++at) {
        // A backslash followed by three octal digits, as \040 for a blank, becomes that one byte;
        // a backslash without three digits after it is copied as it is.
        if (field[at] == '\\' && at + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(at + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(static_cast<char>(code));
                // Skips the digits; the loop's own step moves past the last of them.
                at += 3;
                continue;
            }
        }
        out.append(field[at]);
    }
    // Decoded only after unescaping, so that a name of several bytes per character comes out
    // whole.
    return QFile::decodeName(out);
}

struct Mount {
    QString mountPoint;
    QString source;
};

// The mount of device `device` whose mount point holds `path` most closely.
std::optional<Mount> mountOf(std::uint64_t device, const QString& path) {
    QFile info(QStringLiteral("/proc/self/mountinfo"));
    if (!info.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // mountinfo names a device as "major:minor", as "8:1".
    const QByteArray wanted = QByteArray::number(major(device)) + ':' + QByteArray::number(minor(device));
    std::optional<Mount> best;
    for (const QByteArray& line : info.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        // Skips lines without the "-" separator or the source field after it, the empty line after
        // the last new line, and mounts of other devices.
        if (fields.size() < 5 || dash < 0 || dash + 2 >= fields.size() || fields[2] != wanted) {
            continue;
        }
        const QString mountPoint = unescaped(fields[4]);
        // "/" holds every path; "/media/card" holds "/media/card/f" but not "/media/cards/f", for
        // the added "/".
        const bool holds = path == mountPoint || mountPoint == QStringLiteral("/") ||
                           path.startsWith(mountPoint + QLatin1Char('/'));
        // The longest mount point wins: a device mounted at "/" and "/mnt/a" gives "/mnt/a" for
        // "/mnt/a/f"; on a tie the first line stays.
        if (holds && (!best || mountPoint.size() > best->mountPoint.size())) {
            best = Mount{mountPoint, unescaped(fields[dash + 2])};
        }
    }
    return best;
}

// The name under `folder` (/dev/disk/by-uuid, by-label) whose link leads to `device`.
QString linkTo(const QString& folder, const QString& device) {
    // Empty when the source is no existing file, so nothing is matched.
    const QString target = QFileInfo(device).canonicalFilePath();
    if (target.isEmpty()) {
        return {};
    }
    // Each link leads to a device node, which Files alone leaves out; System lists it.
    for (const QFileInfo& link :
         QDir(folder).entryInfoList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        if (link.canonicalFilePath() == target) {
            return link.fileName();
        }
    }
    return {};
}

} // namespace

std::optional<FileSystemIdentity> FileSystemIdentity::of(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status {};
    struct statfs system {};
    // Both calls must succeed.
    if (::stat(encoded.constData(), &status) != 0 || ::statfs(encoded.constData(), &system) != 0) {
        return std::nullopt;
    }
    FileSystemIdentity identity;
    identity.device = static_cast<std::uint64_t>(status.st_dev);
    std::uint32_t parts[2] = {};
    static_assert(sizeof(parts) == sizeof(system.f_fsid));
    // f_fsid's two 32-bit words, the first put in the high half: words 0x1 and 0x2 give
    // 0x100000002.
    std::memcpy(parts, &system.f_fsid, sizeof(parts));
    identity.fsid = (std::uint64_t(parts[0]) << 32) | parts[1];
    // Cleaned so the path compares with mount points as text, as "/media/card/./f" does with
    // "/media/card".
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (const std::optional<Mount> mount = mountOf(identity.device, absolute)) {
        identity.mountPoint = mount->mountPoint;
        // Only a device source can have links under /dev/disk; other sources leave the UUID and
        // label empty.
        if (mount->source.startsWith(QStringLiteral("/dev/"))) {
            identity.uuid = linkTo(QStringLiteral("/dev/disk/by-uuid"), mount->source);
            // udev writes a blank of a label as "\x20".
            identity.label = linkTo(QStringLiteral("/dev/disk/by-label"), mount->source)
                                 .replace(QStringLiteral("\\x20"), QStringLiteral(" "));
        }
    }
    return identity;
}

bool FileSystemIdentity::sameAs(const FileSystemIdentity& other) const {
    // The UUID decides when both carry one, else fsid when both are non-zero, else the device
    // number: a UUID on one side only falls through to fsid.
    if (!uuid.isEmpty() && !other.uuid.isEmpty()) {
        return uuid == other.uuid;
    }
    if (fsid != 0 && other.fsid != 0) {
        return fsid == other.fsid;
    }
    return device == other.device;
}

bool FileSystemIdentity::holdsMountPointOf(const FileSystemIdentity& disk) const {
    // No mount point, or the root, has nothing beneath it.
    if (disk.mountPoint.isEmpty() || disk.mountPoint == QStringLiteral("/")) {
        return false;
    }
    // The folder above the mount point, as "/media" for "/media/card", lies on the file system
    // beneath it whether the disk is mounted now or not.
    const std::optional<FileSystemIdentity> beneath = of(QFileInfo(disk.mountPoint).absolutePath());
    return beneath && sameAs(*beneath);
}

QString FileSystemIdentity::displayName() const {
    if (!label.isEmpty()) {
        return QStringLiteral("“%1”").arg(label);
    }
    if (!mountPoint.isEmpty()) {
        return QStringLiteral("the one mounted at “%1”").arg(QDir::toNativeSeparators(mountPoint));
    }
    if (!uuid.isEmpty()) {
        return QStringLiteral("the one with the ID %1").arg(uuid);
    }
    return {};
}

// A disk labelled Card gives ", “Card”".
QString FileSystemIdentity::named(const std::optional<FileSystemIdentity>& disk) {
    const QString name = disk ? disk->displayName() : QString();
    return name.isEmpty() ? QString() : QStringLiteral(", %1").arg(name);
}

QString FileSystemIdentity::text() const {
    QJsonObject object;
    object.insert(QStringLiteral("uuid"), uuid);
    // Numbers are kept as strings, fsid in hex, since a JSON number is a double and loses digits
    // above 2^53.
    object.insert(QStringLiteral("fsid"), QString::number(fsid, 16));
    object.insert(QStringLiteral("device"), QString::number(device));
    object.insert(QStringLiteral("label"), label);
    object.insert(QStringLiteral("mountPoint"), mountPoint);
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

std::optional<FileSystemIdentity> FileSystemIdentity::fromText(const QString& text) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    FileSystemIdentity identity;
    bool fsidRead = false;
    bool deviceRead = false;
    identity.uuid = object.value(QStringLiteral("uuid")).toString();
    identity.fsid = object.value(QStringLiteral("fsid")).toString().toULongLong(&fsidRead, 16);
    identity.device = object.value(QStringLiteral("device")).toString().toULongLong(&deviceRead);
    identity.label = object.value(QStringLiteral("label")).toString();
    identity.mountPoint = object.value(QStringLiteral("mountPoint")).toString();
    // A missing or unreadable fsid or device rejects the text; missing text fields read as empty.
    if (!fsidRead || !deviceRead) {
        return std::nullopt;
    }
    return identity;
}

} // namespace Platform
