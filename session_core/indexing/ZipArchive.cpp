/*
 * Wraps libzip for read-only access to an archive and turns each libzip failure it checks into
 * MetadataFileError, named after the archive or the entry. The constructor opens the archive, and
 * entryNames lists raw names in index order. read locates an entry by its exact raw name and
 * refuses it when its recorded size exceeds the limit. It then inflates the entry in 64 KiB
 * chunks, refusing again once the inflated bytes would pass the limit.
 */
#include "session_core/indexing/ZipArchive.h"

#include "session_core/indexing/MetadataFileError.h"

#include <QFile>
#include <zip.h>

namespace Keelstone {

namespace {

QString archiveReason(zip_error_t* error) {
    return QString::fromUtf8(zip_error_strerror(error));
}

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

} // namespace

void ZipArchive::Closer::operator()(zip* archive) const {
    // Closes without writing anything back; the archive is only ever opened read-only.
    zip_discard(archive);
}

ZipArchive::ZipArchive(const QString& path)
    : m_name(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1)) {
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!archive) {
        zip_error_t error;
        // zip_open reports only a numeric code, so an error structure is built from it for its
        // text and released before throwing.
        zip_error_init_with_code(&error, code);
        const QString reason = archiveReason(&error);
        zip_error_fini(&error);
        throw MetadataFileError(MetadataFileError::Kind::archive, m_name, reason);
    }
    // Owned from here on; Closer discards it when the archive goes.
    m_archive.reset(archive);
}

ZipArchive::~ZipArchive() = default;

QStringList ZipArchive::entryNames() const {
    const zip_int64_t count = zip_get_num_entries(m_archive.get(), 0);
    QStringList names;
    for (zip_int64_t index = 0; index < count; ++index) {
        // Names are taken as stored, without conversion, and read as UTF-8.
        const char* name = zip_get_name(m_archive.get(), static_cast<zip_uint64_t>(index), ZIP_FL_ENC_RAW);
        if (!name) {
            throw MetadataFileError(MetadataFileError::Kind::archive, m_name,
                                    archiveReason(zip_get_error(m_archive.get())));
        }
        names << QString::fromUtf8(name);
    }
    return names;
}

QByteArray ZipArchive::read(const QString& name, qint64 limit) const {
    const QByteArray rawName = name.toUtf8();
    // Located with the same raw flag, so a name taken from entryNames finds its entry; a negative
    // index means no such entry.
    const zip_int64_t index = zip_name_locate(m_archive.get(), rawName.constData(), ZIP_FL_ENC_RAW);
    if (index < 0) {
        throw MetadataFileError(MetadataFileError::Kind::missingEntry, name, QString());
    }
    zip_stat_t status;
    zip_stat_init(&status);
    // The recorded size is used only when the stat succeeds and marks the size valid. With a limit
    // of 1 MiB, a claimed 5 MiB is refused before anything is inflated.
    if (zip_stat_index(m_archive.get(), static_cast<zip_uint64_t>(index), 0, &status) == 0 &&
        (status.valid & ZIP_STAT_SIZE) && status.size > static_cast<zip_uint64_t>(limit)) {
        throw MetadataFileError(MetadataFileError::Kind::tooLarge, name,
                                QStringLiteral("%1 bytes").arg(status.size));
    }
    // The entry is closed on every exit, throws included.
    std::unique_ptr<zip_file_t, EntryCloser> entry(
        zip_fopen_index(m_archive.get(), static_cast<zip_uint64_t>(index), 0));
    if (!entry) {
        throw MetadataFileError(MetadataFileError::Kind::archive, m_name,
                                archiveReason(zip_get_error(m_archive.get())));
    }
    QByteArray bytes;
    char buffer[64 * 1024];
    while (true) {
        const zip_int64_t count = zip_fread(entry.get(), buffer, sizeof buffer);
        if (count < 0) {
            throw MetadataFileError(MetadataFileError::Kind::archive, m_name,
                                    archiveReason(zip_file_get_error(entry.get())));
        }
        if (count == 0) {
            break;
        }
        // The stored size can lie: count what actually inflates.
        if (bytes.size() + count > limit) {
            throw MetadataFileError(MetadataFileError::Kind::tooLarge, name,
                                    QStringLiteral("more than %1 bytes").arg(limit));
        }
        bytes.append(buffer, static_cast<qsizetype>(count));
    }
    return bytes;
}

} // namespace Keelstone
