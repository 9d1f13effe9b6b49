/*
 * Reads the kernel's mount list into entries and finds the mount that holds a canonical path.
 * parse splits each line on spaces, finds the "-" that ends the variable optional fields, and
 * keeps only lines whose id and major:minor read as numbers, unescaping the path fields. holding
 * picks the deepest mount point above the path. Among equally deep ones, it prefers a mount on the
 * path's device, otherwise the later one. pathWithin maps the path into the mounted file system
 * through the entry's root.
 */
#include "platform/volumes/MountTable.h"

#include <QFile>
#include <sys/sysmacros.h>

namespace Platform {

namespace {

// mountinfo writes a space, a tab, a newline and a backslash as three octal digits.
QString unescaped(const QByteArray& field) {
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype at = 0; at < field.size(); ++at) {
        // This needs three characters after the backslash. For example, "\040" reads as octal 32,
        // a space.
        if (field[at] == '\\' && at + 3 < field.size()) {
            bool read = false;
            const int value = field.mid(at + 1, 3).toInt(&read, 8);
            // A number that does not fit a byte, such as "\777" (511), is kept as literal text.
            if (read && value < 256) {
                bytes.append(char(value));
                at += 3;
                continue;
            }
        }
        bytes.append(field[at]);
    }
    return QFile::decodeName(bytes);
}

bool beneath(const QString& path, const QString& mountPoint) {
    // The root mount holds every absolute path; the general test below would wrongly require a
    // second "/".
    if (mountPoint == QLatin1String("/")) {
        return path.startsWith(QLatin1Char('/'));
    }
    // Checking the character after the prefix stops "/mnt/card" from matching "/mnt/cards/x". The
    // index exists because the path is longer than the mount point here.
    return path == mountPoint ||
           (path.startsWith(mountPoint) && path.at(mountPoint.size()) == QLatin1Char('/'));
}

} // namespace

QString MountTable::Entry::pathWithin(const QString& canonical) const {
    // With mount "/media/card" and root "/", "/media/card/DCIM" gives "/DCIM" and "/media/card"
    // gives "/". With root "/srv/data" and mount "/mnt/d", "/mnt/d/x" gives "/srv/data/x".
    const QString rest = mountPoint == QLatin1String("/") ? canonical : canonical.mid(mountPoint.size());
    if (root == QLatin1String("/")) {
        return rest.isEmpty() ? QStringLiteral("/") : rest;
    }
    return root + rest;
}

MountTable MountTable::read() {
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return parse(file.readAll());
}

MountTable MountTable::parse(const QByteArray& text) {
    MountTable table;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id parent major:minor root mount-point options [optional…] - type source super-options
        const qsizetype separator = fields.indexOf("-", 6);
        // Ten fields is the minimum: six fixed fields, "-", type, source and options. Blank lines
        // fail here too.
        if (fields.size() < 10 || separator < 0 || separator + 2 >= fields.size()) {
            continue;
        }
        const QList<QByteArray> numbers = fields[2].split(':');
        bool idRead = false;
        bool majorRead = false;
        bool minorRead = false;
        Entry entry;
        entry.mountId = fields[0].toInt(&idRead);
        if (numbers.size() == 2) {
            entry.major = numbers[0].toUInt(&majorRead);
            entry.minor = numbers[1].toUInt(&minorRead);
        }
        if (!idRead || !majorRead || !minorRead) {
            continue;
        }
        entry.root = unescaped(fields[3]);
        entry.mountPoint = unescaped(fields[4]);
        entry.fileSystemType = unescaped(fields[separator + 1]);
        entry.source = unescaped(fields[separator + 2]);
        // Entries keep the file's order, which holding uses to let a later mount at the same place
        // win.
        table.m_entries.append(entry);
    }
    return table;
}

std::optional<MountTable::Entry> MountTable::holding(const QString& canonical, dev_t device) const {
    const Entry* best = nullptr;
    for (const Entry& entry : m_entries) {
        if (!beneath(canonical, entry.mountPoint)) {
            continue;
        }
        // Deeper wins; at the same depth the later mount lies on top. A mount of another
        // device at the same place as one of this device is not what holds the path.
        const bool onDevice = entry.major == ::major(device) && entry.minor == ::minor(device);
        const bool bestOnDevice =
            best != nullptr && best->major == ::major(device) && best->minor == ::minor(device);
        // Replacing at equal depth whenever the new entry is on the device, or the best is not,
        // means a later mount wins unless it would displace one on the device.
        if (best == nullptr || entry.mountPoint.size() > best->mountPoint.size() ||
            (entry.mountPoint.size() == best->mountPoint.size() && (onDevice || !bestOnDevice))) {
            best = &entry;
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    return *best;
}

} // namespace Platform
