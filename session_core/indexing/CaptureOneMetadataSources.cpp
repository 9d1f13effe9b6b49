/*
 * Reads the rating, color tag and exposure values that sidecars hold for a RAW file into a
 * CaptureOneMetadata. readSidecars reads the XMP sidecar beside the RAW file first, then either
 * the EIP package (the RAW path itself opened as a zip archive whose manifest names a settings
 * file) or the .cos file in the last "Settings" folder of the sibling "CaptureOne" folder. Each
 * later source overwrites only the values it finds, and metadata.source names the last one read. A
 * SettingsFolderCache, when given, keeps each CaptureOne folder's chosen settings folder so the
 * folder is listed once. The XPath queries are built once per thread and shared by every reader
 * here.
 */
#include "session_core/indexing/CaptureOneMetadataSources.h"

#include "platform/core/LocalizedCompare.h"
#include "platform/log/Logger.h"
#include "platform/sql/StorableDate.h"
#include "session_core/indexing/CaptureOneError.h"
#include "session_core/indexing/MetadataFileError.h"
#include "session_core/indexing/NumberParsing.h"
#include "session_core/indexing/XMLDocument.h"
#include "session_core/indexing/ZipArchive.h"

#include <QFile>
#include <QStringDecoder>
#include <QTimeZone>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <pugixml.hpp>
#include <sys/stat.h>

namespace Keelstone {

namespace {

// A function-local static: built on first use, then the same logger for every caller.
const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("CaptureOneMetadata"));
    return instance;
}

const char* const xmlFailureMessage = "Failed to read XML from settings: %s";

// Compiled once per thread: the queries are fixed, and a thread never shares them.
struct Queries {
    // Rating and Urgency are matched by local name only, so they are found whatever namespace
    // prefix the XMP gives them.
    pugi::xpath_query rating{"//*[local-name()='Rating']"};
    pugi::xpath_query urgency{"//*[local-name()='Urgency']"};
    // Relative to the document, so it matches only a Manifest root with File and SettingsPath
    // children.
    pugi::xpath_query settingsPath{"Manifest/File/SettingsPath"};
    // The .cos settings keep each value as the V attribute of an E element whose K attribute names
    // it; rating and color tag sit under IMG/VAR/AL, exposure values directly under IMG.
    pugi::xpath_query basicRating{"IMG/VAR/AL/E[@K='Basic_Rating']/@V"};
    pugi::xpath_query colorTagIndex{"IMG/VAR/AL/E[@K='Color_Tag_Index']/@V"};
    pugi::xpath_query exposureDate{"IMG/E[@K='Exp_Date']/@V"};
    pugi::xpath_query exposureAperture{"IMG/E[@K='Exp_Aperture']/@V"};
    pugi::xpath_query exposureShutterSpeed{"IMG/E[@K='Exp_ShutterSpeed']/@V"};
    pugi::xpath_query exposureISO{"IMG/E[@K='ISO']/@V"};
};

// Each thread builds its own Queries on its first call and keeps them, as the rule on Queries
// requires.
const Queries& queries() {
    thread_local const Queries instance;
    return instance;
}

// Everything after the last "/"; with no "/" lastIndexOf gives -1 and the whole path comes back.
QString fileName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Everything before the last "/"; with no "/" it is left(-1), which in Qt is the whole string.
QString folderOf(const QString& path) {
    return path.left(path.lastIndexOf(QLatin1Char('/')));
}

QString rawPath(const CaptureOneMetadata& metadata) {
    return metadata.rawURL.toLocalFile();
}

// The extension after the last full stop of the file name; none for a name without
// one or one that only starts with a full stop.
QString pathExtension(const QString& path) {
    const QString name = fileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 excludes a leading full stop: ".eip" has no extension, "X.EIP" gives "EIP".
    return dot > 0 ? name.mid(dot + 1) : QString();
}

} // namespace

QString xmpSidecarPath(const QString& raw) {
    const QString name = fileName(raw);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The last extension gives way to ".xmp": "/a/IMG_1.CR3" becomes "/a/IMG_1.xmp"; a name with
    // no dot, or only a leading one, keeps all of it as the stem, so ".x" becomes ".x.xmp".
    const QString stem = dot > 0 ? name.left(dot) : name;
    return folderOf(raw) + QLatin1Char('/') + stem + QStringLiteral(".xmp");
}

namespace {

// A date a document holds (Platform::Sql::isStorableDate), else unknown: a sidecar's
// date beyond the year 9999 must not become a value the document's next open refuses.
std::optional<QDateTime> dateFromEpochSeconds(double seconds) {
    // Far beyond those years, and beyond what milliseconds in 64 bits hold.
    if (!std::isfinite(seconds) || std::fabs(seconds) > 1.0e12) {
        // 1.0e12 seconds is about 31,700 years; times 1000 it stays far below the about 9.2e18 an
        // int64 holds, so llround cannot overflow.
        return std::nullopt;
    }
    // Rounded to the nearest millisecond: 12.3456 seconds becomes 12346 milliseconds.
    QDateTime date = QDateTime::fromMSecsSinceEpoch(std::llround(seconds * 1000.0), QTimeZone::utc());
    // A finite date that isStorableDate refuses also becomes unknown rather than an error.
    return Platform::Sql::isStorableDate(date) ? std::optional(std::move(date)) : std::nullopt;
}

// No f-number, exposure time or ISO speed is zero or less: such a value is unknown.
template <typename T>
std::optional<T> positive(const std::optional<T>& value) {
    // A missing value, zero and negatives give nullopt; a NaN fails the comparison and gives
    // nullopt too.
    return value && *value > 0 ? value : std::nullopt;
}

std::optional<QString> decodeName(const char* rawName) {
    // Stateless, so each name is decoded on its own; any invalid UTF-8 sequence gives nullopt
    // instead of replacement characters.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString name = decoder.decode(QByteArrayView(rawName, static_cast<qsizetype>(std::strlen(rawName))));
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return name;
}

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};

// The last folder, in the file browser's order, among the entries of `folder` whose
// names begin with "Settings".
std::optional<QString> lastSettingsFolder(const QString& folder) {
    // Errors name the RAW file's folder plus "/CaptureOne", not the full path:
    // "/s/day1/CaptureOne" is shown as "day1/CaptureOne".
    const QString shownName = fileName(folderOf(folder)) + QStringLiteral("/CaptureOne");
    std::unique_ptr<DIR, DirectoryCloser> directory(::opendir(QFile::encodeName(folder).constData()));
    if (!directory) {
        // A missing CaptureOne folder surfaces as a MetadataFileError with its errno;
        // isMissingFile lets callers treat ENOENT or ENOTDIR as no settings.
        throw MetadataFileError::fromErrno(shownName, errno);
    }
    const int directoryFD = ::dirfd(directory.get());
    std::optional<QString> last;
    while (true) {
        // Cleared before each readdir, since a null entry means the end of the listing only while
        // errno stays 0.
        errno = 0;
        const dirent* entry = ::readdir(directory.get());
        if (!entry) {
            if (errno != 0) {
                throw MetadataFileError::fromErrno(shownName, errno);
            }
            break;
        }
        // A byte prefix test before any decoding; "Settings" itself matches, as does any longer
        // name starting with it.
        if (std::strncmp(entry->d_name, "Settings", 8) != 0) {
            continue;
        }
        bool isFolder = entry->d_type == DT_DIR;
        // When the entry gives no type, fstatat with AT_SYMLINK_NOFOLLOW keeps a symbolic link
        // from counting as a folder; a failure there fails the whole lookup rather than skipping
        // the entry.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            if (::fstatat(directoryFD, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                throw MetadataFileError::fromErrno(
                    shownName + QLatin1Char('/') + QString::fromUtf8(entry->d_name), errno);
            }
            isFolder = S_ISDIR(status.st_mode);
        }
        if (!isFolder) {
            continue;
        }
        const auto name = decodeName(entry->d_name);
        // A name that is not UTF-8 could not be joined into a path that opens again, so it is
        // logged and passed over.
        if (!name) {
            logger().error("Skipping %s due to lack of resource values.", QString::fromUtf8(entry->d_name));
            continue;
        }
        // Keeps the greatest name under localizedStandardLess, so readdir's order matters only
        // among names that compare equal, where the first one stays.
        if (!last || Platform::localizedStandardLess(*last, *name)) {
            last = *name;
        }
    }
    return last;
}

// Runs the query and hands its text to `apply`; false when the evaluation failed
// (logged), so that the caller stops reading the document.
bool withTextValue(const pugi::xml_document& document, const pugi::xpath_query& query,
                   const std::function<void(const QString&)>& apply) {
    std::optional<QString> text;
    try {
        // When firstTextValue gives no text, apply is not called and the result is still true,
        // leaving the metadata as it was.
        text = firstTextValue(document, query);
    } catch (const pugi::xpath_exception& error) {
        logger().error(xmlFailureMessage, QString::fromUtf8(error.what()));
        return false;
    }
    if (text) {
        apply(*text);
    }
    return true;
}

} // namespace

bool isMissingFile(const MetadataFileError& error) {
    // ENOTDIR too: a "CaptureOne" that is a file, or a path through one, counts as no settings
    // rather than as a failure.
    return error.kind() == MetadataFileError::Kind::fileSystem &&
           (error.code() == ENOENT || error.code() == ENOTDIR);
}

// The RAW path is taken from the URL once per file: URL conversions cost more than
// the rest of the path handling.
static bool readXMP(CaptureOneMetadata& metadata, const QString& raw);
static void readSettingsAt(CaptureOneMetadata& metadata, const QString& raw, SettingsFolderCache* cache);
static bool readSettingsIfPresent(CaptureOneMetadata& metadata, const QString& raw,
                                  SettingsFolderCache* cache);

std::optional<QString> SettingsFolderCache::lastSettingsFolder(const QString& captureOneFolder) {
    // A nullopt answer is cached as well, so a CaptureOne folder without a settings folder is not
    // listed again; a thrown MetadataFileError is not cached, and the next call lists the folder
    // again.
    const auto known = m_folders.constFind(captureOneFolder);
    if (known != m_folders.constEnd()) {
        return *known;
    }
    auto folder = Keelstone::lastSettingsFolder(captureOneFolder);
    m_folders.insert(captureOneFolder, folder);
    return folder;
}

void readSidecars(CaptureOneMetadata& metadata, SettingsFolderCache* cache) {
    const QString raw = rawPath(metadata);
    // XMP first, so that the settings file or package read after it overwrites the values both
    // hold.
    if (readXMP(metadata, raw)) {
        metadata.source = CaptureOneMetadata::Source::xmp;
    }
    // Any letter case, as the RAW type test takes it: "X.EIP" is a package too.
    if (pathExtension(raw).compare(QLatin1String("eip"), Qt::CaseInsensitive) == 0) {
        // The package is read whenever the extension matches, and its errors pass to the caller,
        // unlike the .cos path, which treats a missing settings file as none.
        readEIPPackage(metadata);
        metadata.source = CaptureOneMetadata::Source::eip;
    } else if (readSettingsIfPresent(metadata, raw, cache)) {
        metadata.source = CaptureOneMetadata::Source::cos;
    }
}

// False when there is no settings file to read: no "CaptureOne" folder, no settings
// folder in it, or no file for this RAW file. Files of other tethering tools carry
// only an XMP sidecar, and its values stand.
bool readSettingsIfPresent(CaptureOneMetadata& metadata, const QString& raw, SettingsFolderCache* cache) {
    QString path;
    try {
        path = settingsFilePath(raw, cache);
    } catch (const MetadataFileError& error) {
        // Only a missing folder or path component means no settings; any other file error, such as
        // permission denied, is rethrown.
        if (!isMissingFile(error)) {
            throw;
        }
        return false;
    } catch (const CaptureOneError& error) {
        // invalidSidecar is what settingsFilePath throws for a CaptureOne folder with no settings
        // folder; any other kind is rethrown.
        if (error.kind() != CaptureOneError::Kind::invalidSidecar) {
            throw;
        }
        return false;
    }
    // A settings folder with no .cos file for this RAW file yields no bytes and also counts as
    // none; parse errors from here on are thrown.
    const auto bytes = readMetadataFileIfPresent(path);
    if (!bytes) {
        return false;
    }
    logger().debug("Reading Capture One sidecar of %s", fileName(raw));
    const auto document = parseXML(*bytes, fileName(path));
    readSettings(metadata, *document);
    return true;
}

bool readXMPSidecar(CaptureOneMetadata& metadata) {
    return readXMP(metadata, rawPath(metadata));
}

bool readXMP(CaptureOneMetadata& metadata, const QString& raw) {
    const QString sidecar = xmpSidecarPath(raw);
    // Opened at once rather than tested first: one path lookup instead of two.
    const auto bytes = readMetadataFileIfPresent(sidecar);
    if (!bytes) {
        return false;
    }
    logger().debug("Reading XMP sidecar %s", fileName(sidecar));
    const auto document = parseXML(*bytes, fileName(sidecar));
    const Queries& query = queries();
    // Urgency is read only when the rating evaluation did not fail; a rating that is not an
    // integer leaves the earlier rating in place, and the result is true once the file was read,
    // even after a failed query.
    const bool complete = withTextValue(*document, query.rating, [&](const QString& text) {
        if (const auto rating = parseDecimalInteger(text)) {
            metadata.rating = *rating;
        }
    });
    if (complete) {
        withTextValue(*document, query.urgency,
                      [&](const QString& text) { metadata.colorTag = colorTag(text); });
    }
    return true;
}

void readEIPPackage(CaptureOneMetadata& metadata) {
    const QString raw = rawPath(metadata);
    logger().debug("Reading EIP %s", fileName(raw));
    const ZipArchive archive(raw);
    // The last entry, in entryNames order, whose name starts with "manifest" replaces the default;
    // with none, "manifest.xml" is tried.
    QString manifestName = QStringLiteral("manifest.xml");
    for (const QString& name : archive.entryNames()) {
        if (name.startsWith(QLatin1String("manifest"))) {
            manifestName = name;
        }
    }
    QString settings;
    try {
        // A manifest without a settings path throws invalidEIPManifest with no name; it is thrown
        // again here naming the package. A MetadataFileError from parsing passes through
        // unchanged.
        settings = settingsPath(archive.read(manifestName, maximumMetadataFileSize));
    } catch (const CaptureOneError&) {
        throw CaptureOneError::invalidEIPManifest(fileName(raw));
    }
    // The path from the manifest is used as an entry name inside the same archive, under the same
    // size limit.
    const auto document = parseXML(archive.read(settings, maximumMetadataFileSize), settings);
    readSettings(metadata, *document);
}

QString settingsPath(const QByteArray& manifest) {
    const auto document = parseXML(manifest, QStringLiteral("manifest"));
    std::optional<QString> path;
    try {
        // An XPath evaluation error becomes a notXML MetadataFileError, so a bad manifest reaches
        // callers as a file error.
        path = firstTextValue(*document, queries().settingsPath);
    } catch (const pugi::xpath_exception& error) {
        throw MetadataFileError(MetadataFileError::Kind::notXML, QStringLiteral("manifest"),
                                QString::fromUtf8(error.what()));
    }
    // An empty SettingsPath element counts as none.
    if (!path || path->isEmpty()) {
        logger().error("Could not read settings path from EIP manifest");
        throw CaptureOneError::invalidEIPManifest();
    }
    return *path;
}

void readSettingsFile(CaptureOneMetadata& metadata, SettingsFolderCache* cache) {
    readSettingsAt(metadata, rawPath(metadata), cache);
}

void readSettingsAt(CaptureOneMetadata& metadata, const QString& raw, SettingsFolderCache* cache) {
    logger().debug("Reading Capture One sidecar of %s", fileName(raw));
    // Unlike readSettingsIfPresent, every failure here throws: no CaptureOne folder, no settings
    // folder, or no .cos file.
    const QString path = settingsFilePath(raw, cache);
    const auto document = parseXML(readMetadataFile(path), fileName(path));
    readSettings(metadata, *document);
}

QUrl settingsFileURL(const CaptureOneMetadata& metadata, SettingsFolderCache* cache) {
    return QUrl::fromLocalFile(settingsFilePath(rawPath(metadata), cache));
}

QString settingsFilePath(const QString& raw, SettingsFolderCache* cache) {
    const QString captureOne = folderOf(raw) + QStringLiteral("/CaptureOne");
    const auto settingsFolder =
        cache ? cache->lastSettingsFolder(captureOne) : lastSettingsFolder(captureOne);
    if (!settingsFolder) {
        throw CaptureOneError::invalidSidecar(fileName(raw));
    }
    // For "/s/day1/IMG_1.CR3" and settings folder "Settings120" this gives
    // "/s/day1/CaptureOne/Settings120/IMG_1.CR3.cos": the whole RAW name, extension included, plus
    // ".cos".
    return captureOne + QLatin1Char('/') + *settingsFolder + QLatin1Char('/') + fileName(raw) +
           QStringLiteral(".cos");
}

void readSettings(CaptureOneMetadata& metadata, const pugi::xml_document& document) {
    const Queries& query = queries();
    // The steps run in this order and stop at the first failed evaluation, so values read before
    // it stay and the rest keep what the metadata held.
    const std::pair<const pugi::xpath_query*, std::function<void(const QString&)>> steps[] = {
        {&query.basicRating,
         [&](const QString& text) { metadata.rating = parseDecimalInteger(text).value_or(0); }},
        {&query.colorTagIndex, [&](const QString& text) { metadata.colorTag = colorTag(text); }},
        {&query.exposureDate,
         [&](const QString& text) {
             const auto seconds = parseDecimalDouble(text);
             // An unparsable or unstorable date clears exposureDate rather than keeping a value
             // read before.
             metadata.exposureDate = seconds ? dateFromEpochSeconds(*seconds) : std::nullopt;
         }},
        {&query.exposureAperture,
         [&](const QString& text) { metadata.exposureAperture = positive(parseDecimalDouble(text)); }},
        {&query.exposureShutterSpeed,
         [&](const QString& text) { metadata.exposureShutterSpeed = positive(parseDecimalDouble(text)); }},
        {&query.exposureISO,
         [&](const QString& text) { metadata.exposureISO = positive(parseDecimalInteger(text)); }},
    };
    for (const auto& [xpath, apply] : steps) {
        if (!withTextValue(document, *xpath, apply)) {
            return;
        }
    }
}

} // namespace Keelstone
