#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

struct zip;

namespace Keelstone {

// A zip archive opened for reading. Every failure throws MetadataFileError.
class ZipArchive {
public:
    // Opens the archive at `path` read-only.
    explicit ZipArchive(const QString& path);
    ~ZipArchive();

    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The names of the entries in the archive's index order (raw bytes taken as UTF-8).
    QStringList entryNames() const;

    // The whole content of the entry with exactly this name. Refuses to inflate more
    // than `limit` bytes, whatever size the archive claims.
    QByteArray read(const QString& name, qint64 limit) const;

private:
    struct Closer {
        void operator()(zip* archive) const;
    };
    std::unique_ptr<zip, Closer> m_archive;
    QString m_name;
};

} // namespace Keelstone
