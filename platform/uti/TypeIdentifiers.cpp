/*
 * Decides whether a path names a camera RAW image from its extension alone. The lowercased
 * extension is looked up in a process-wide cache. On a miss it is checked against a fixed table,
 * then against the MIME database by extension, and the answer is stored under the cache's mutex.
 * The lookup runs with the lock released, so two threads may compute the same extension at once;
 * both then insert the same answer.
 */
#include "platform/uti/TypeIdentifiers.h"

#include "platform/concurrency/MutexLocker.h"

#include <QHash>
#include <QMimeDatabase>
#include <QSet>

namespace Platform {

namespace {

// RAW formats, including those shared-mime-info does not describe (IIQ, EIP, 3FR, ...).
const QSet<QString>& rawExtensions() {
    static const QSet<QString> extensions{
        "3fr", "ari", "arw", "bay", "braw", "cap", "cr2", "cr3", "crw", "cs1", "dcr", "dcs", "dng", "drf",
        "eip", "erf", "fff", "gpr", "iiq",  "k25", "kdc", "mdc", "mef", "mos", "mrw", "nef", "nrw", "orf",
        "pef", "ptx", "pxn", "r3d", "raf",  "raw", "rw2", "rwl", "rwz", "sr2", "srf", "srw", "x3f"};
    return extensions;
}

bool isRawExtension(const QString& extension) {
    if (rawExtensions().contains(extension)) {
        return true;
    }
    const QMimeDatabase database;
    const QMimeType type =
        database.mimeTypeForFile(QStringLiteral("x.") + extension, QMimeDatabase::MatchExtension);
    // An extension counts as RAW when its type inherits image/x-dcraw.
    return type.isValid() && type.inherits(QStringLiteral("image/x-dcraw"));
}

// Each extension's answer, asked of the MIME database once.
struct RawExtensionCache {
    Mutex mutex;
    QHash<QString, bool> answers GUARDED_BY(mutex);

    static RawExtensionCache& shared() {
        static RawExtensionCache cache;
        return cache;
    }
};

} // namespace

bool isRawImage(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // Traced: "folder.cr2/file" has slash 10 and dot 6, ".cr2" has slash -1 and dot 0, and
    // "trailing." ends in its dot, so all three return false.
    if (dot <= slash + 1 || dot == path.size() - 1) {
        return false; // no extension, or a hidden file's name only
    }
    // Lowercasing lets "CR2" and "cr2" share one cache entry and match the lowercase table.
    const QString extension = path.mid(dot + 1).toLower();

    RawExtensionCache& cache = RawExtensionCache::shared();
    {
        MutexLocker lock(cache.mutex);
        const auto found = cache.answers.constFind(extension);
        if (found != cache.answers.cend()) {
            return *found;
        }
    }
    // This runs outside the lock, so a slow MIME lookup does not hold up other callers.
    const bool raw = isRawExtension(extension);
    MutexLocker lock(cache.mutex);
    cache.answers.insert(extension, raw);
    return raw;
}

} // namespace Platform
