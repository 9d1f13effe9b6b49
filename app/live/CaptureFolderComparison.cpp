#include "app/live/CaptureFolderComparison.h"

#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "session_core/database/CaptureOneMetadata.h"
#include "session_core/indexing/CaptureFolderWalk.h"
#include "session_core/indexing/CaptureOneError.h"
#include "session_core/indexing/CaptureOneMetadataSources.h"
#include "session_core/indexing/MetadataFileError.h"

#include <QFile>
#include <QSet>
#include <QUrl>
#include <algorithm>
#include <exception>
#include <iterator>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace Tessery {

namespace {

// Ends the walk of a comparison told to stop.
struct ComparisonStopped {};

// When the file at `path` was last written or put in place (its modification or its
// status change, whichever is later), in nanoseconds since the epoch; none when it is
// not there.
std::optional<std::int64_t> modifiedAt(const QString& path) {
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        return std::nullopt;
    }
    return std::max(static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
                    static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 +
                        status.st_ctim.tv_nsec);
}

// What a catch-up knows of the "CaptureOne" folder beside a RAW file.
enum class CaptureOneFolder {
    withSettings, // holds a settings folder: its settings files' times count
    none,         // not there, not a folder or without a settings folder: no settings file
    unlistable,   // there but cannot be listed: its files are read again, which reports why
};

// Whether the walked RAW file, its XMP sidecar or its settings file was written after
// `since` (nanoseconds since the epoch). A source that is not there was not written.
// A "CaptureOne" folder that cannot be listed counts as written, so that one such
// folder costs its own files a second reading and not the whole comparison. The
// folders are remembered by the folder of their RAW files.
bool writtenSince(const QString& captureFolder, const Keelstone::WalkedFile& raw, std::int64_t since,
                  Keelstone::SettingsFolderCache& settings,
                  QHash<QString, CaptureOneFolder>& captureOneFolders, const Platform::Logger& logger) {
    // A file copied over it with its times kept, or moved there, is newer by its status.
    if (std::max(raw.modified, raw.statusChanged) > since) {
        return true;
    }
    const QString path = captureFolder + raw.path;
    const auto newer = [&](const QString& file) { return modifiedAt(file).value_or(since) > since; };
    if (newer(Keelstone::xmpSidecarPath(path))) {
        return true;
    }
    const QString folder = path.left(path.lastIndexOf(QLatin1Char('/')));
    const auto known = captureOneFolders.constFind(folder);
    if (known != captureOneFolders.constEnd() && *known != CaptureOneFolder::withSettings) {
        return *known == CaptureOneFolder::unlistable;
    }
    // Listed rather than tested first, so that "not there" means what it means when the
    // file is read: a folder that is there and fails is not taken for none.
    try {
        const QString settingsFile = Keelstone::settingsFilePath(path, &settings);
        captureOneFolders.insert(folder, CaptureOneFolder::withSettings);
        return newer(settingsFile);
    } catch (const Keelstone::CaptureOneError& error) {
        if (error.kind() != Keelstone::CaptureOneError::Kind::invalidSidecar) {
            throw;
        }
        captureOneFolders.insert(folder, CaptureOneFolder::none);
        return false;
    } catch (const Keelstone::MetadataFileError& error) {
        const bool missing = Keelstone::isMissingFile(error);
        if (!missing) {
            logger.error("Could not list the CaptureOne folder in %s, reading its files again: %s", folder,
                         Platform::describe(error));
        }
        captureOneFolders.insert(folder, missing ? CaptureOneFolder::none : CaptureOneFolder::unlistable);
        return !missing;
    }
}

// Whether the files found at stored paths with their sizes are other captures than the
// stored ones, by the exposure dates of a few: the rows' against what their files' sources
// give now. `held` are the evidence found so, `first` of them to be read before the rest
// (those whose rows would change). Reads no more than a handful of files: a folder is one
// shoot or another, and one file that agrees says it is the one counted in. A file that
// gives no date, or cannot be read, tells nothing.
bool holdsOtherCaptures(const QString& captureFolder, const QStringList& first,
                        const std::vector<const Keelstone::WalkedFile*>& held, const StoredFiles& stored,
                        const Platform::Logger& logger) {
    constexpr qsizetype looked = 64; // rows asked for their dates
    constexpr int read = 8;          // files read
    // Taken in turns with files spread over the folder, so that a few files replaced by
    // other captures, or a few shot folders, do not stand for all.
    QStringList candidates;
    const std::size_t step = std::max<std::size_t>(1, held.size() / static_cast<std::size_t>(looked / 2));
    std::size_t spread = 0;
    for (qsizetype turn = 0; turn < looked / 2; ++turn) {
        if (turn < first.size()) {
            candidates << first.at(turn);
        }
        if (spread < held.size()) {
            candidates << held[spread]->path;
            spread += step;
        }
    }
    QHash<QString, QDateTime> dates;
    try {
        dates = stored.exposureDates(candidates);
    } catch (const std::exception& error) {
        logger.error("Could not read the exposure dates of the stored files: %s", Platform::describe(error));
        return false;
    }
    Keelstone::SettingsFolderCache settings;
    QSet<QString> seen;
    int readFiles = 0;
    int others = 0;
    for (const QString& path : std::as_const(candidates)) {
        const auto date = dates.constFind(path);
        if (date == dates.constEnd() || seen.contains(path)) {
            continue;
        }
        seen.insert(path);
        if (++readFiles > read) {
            break;
        }
        Keelstone::CaptureOneMetadata metadata(QUrl::fromLocalFile(captureFolder + path));
        try {
            Keelstone::readSidecars(metadata, &settings);
        } catch (const std::exception& error) {
            logger.notice("Could not read the exposure of %s to compare it: %s", path,
                          Platform::describe(error));
            continue;
        }
        if (!metadata.exposureDate) {
            continue;
        }
        if (metadata.exposureDate->toMSecsSinceEpoch() == date->toMSecsSinceEpoch()) {
            return false;
        }
        ++others;
    }
    if (others > 0) {
        logger.error(
            "%d of the files at stored paths with their sizes have another exposure date than stored, "
            "and none the same: other captures",
            others);
    }
    return others > 0;
}

} // namespace

std::optional<CaptureFolderComparison>
compareCaptureFolder(const QString& captureFolder, const std::optional<QString>& testFolderName,
                     const std::function<QHash<QString, std::int64_t>()>& storedSizes,
                     const std::optional<QDateTime>& since, bool changedFiles,
                     const std::function<bool()>& stopped, const Platform::Logger& logger,
                     const Keelstone::WalkFileSystem& fileSystem) {
    return compareCaptureFolder(
        captureFolder, testFolderName,
        [&] {
            return StoredFiles{storedSizes(), {}};
        },
        since, changedFiles, stopped, logger, fileSystem);
}

std::optional<CaptureFolderComparison>
compareCaptureFolder(const QString& captureFolder, const std::optional<QString>& testFolderName,
                     const std::function<StoredFiles()>& storedFiles, const std::optional<QDateTime>& since,
                     bool changedFiles, const std::function<bool()>& stopped, const Platform::Logger& logger,
                     const Keelstone::WalkFileSystem& fileSystem) {
    const auto checkStop = [&] {
        if (stopped()) {
            throw ComparisonStopped{};
        }
    };
    try {
        std::vector<Keelstone::WalkedFile> found;
        CaptureFolderComparison comparison;
        Keelstone::walkCaptureFolder(
            captureFolder, testFolderName, logger, 4096,
            [&](std::vector<Keelstone::WalkedFile>&& files) {
                checkStop();
                found.insert(found.end(), std::make_move_iterator(files.begin()),
                             std::make_move_iterator(files.end()));
            },
            &comparison.skipped, fileSystem);
        Keelstone::CaptureFolderFilter filter(testFolderName);
        for (const Keelstone::CaptureFolderWalkError& skipped : comparison.skipped) {
            if (skipped.isReadInPart()) {
                for (const QString& item : skipped.unreadItems()) {
                    filter.noteUnreadable(item);
                }
            } else if (skipped.isFolder()) {
                filter.noteUnreadable(skipped.relativePath());
            }
        }
        checkStop();
        const StoredFiles stored = storedFiles();
        const QHash<QString, std::int64_t>& sizes = stored.sizes;
        comparison.stored = static_cast<std::size_t>(sizes.size() - stored.noEvidence.size());
        std::vector<const Keelstone::WalkedFile*> held;
        std::size_t atStoredPaths = 0;
        bool heldEvidence = false;
        QStringList resized;
        for (const Keelstone::WalkedFile& file : found) {
            const auto storedFile = sizes.constFind(file.path);
            if (storedFile == sizes.constEnd()) {
                comparison.added << file.path;
                continue;
            }
            ++atStoredPaths;
            if (*storedFile == file.fileSize) {
                held.push_back(&file);
                heldEvidence = heldEvidence || !stored.noEvidence.contains(file.path);
            } else {
                resized << file.path;
            }
        }
        comparison.notStored = static_cast<std::size_t>(comparison.added.size());
        // The stored files not found, of those the walk looked for: a file it leaves out by
        // name (hidden, in the test folder), which the live writer counts, or could not look
        // for says nothing of the folder.
        std::size_t notFound = 0;
        bool evidenceNotFound = false;
        if (atStoredPaths < static_cast<std::size_t>(sizes.size())) {
            QSet<QString> foundPaths;
            foundPaths.reserve(static_cast<qsizetype>(found.size()));
            for (const Keelstone::WalkedFile& file : found) {
                foundPaths.insert(file.path);
            }
            for (auto path = sizes.keyBegin(); path != sizes.keyEnd(); ++path) {
                if (!foundPaths.contains(*path) &&
                    filter.path(*path) == Keelstone::CaptureFolderFilter::Verdict::kept) {
                    ++notFound;
                    evidenceNotFound = evidenceNotFound || !stored.noEvidence.contains(*path);
                }
            }
        }
        // None of the evidence held with its size, and not every such file at its path
        // either (files rewritten in place leave it the folder they were counted in).
        if (!heldEvidence && evidenceNotFound) {
            comparison.holdsNoneOfTheStored = true;
            comparison.added.clear();
            return comparison;
        }
        comparison.missing = notFound;
        // The held files written since, whose rows a catch-up reads again.
        QStringList writtenAgain;
        if (changedFiles && since) {
            Keelstone::SettingsFolderCache settings;
            QHash<QString, CaptureOneFolder> captureOneFolders;
            const std::int64_t sinceNanoseconds = since->toMSecsSinceEpoch() * 1'000'000 + 999'999;
            std::size_t looked = 0;
            for (const Keelstone::WalkedFile* file : held) {
                if (++looked % 4096 == 0) {
                    checkStop();
                }
                if (writtenSince(captureFolder, *file, sinceNanoseconds, settings, captureOneFolders,
                                 logger)) {
                    writtenAgain << file->path;
                }
            }
        }
        // Path and size say little where one camera writes one size: the files found so
        // are the stored ones only if they are the captures the rows know.
        if (stored.exposureDates) {
            std::erase_if(held, [&](const Keelstone::WalkedFile* file) {
                return stored.noEvidence.contains(file->path);
            });
            QStringList first;
            for (const QString& path : std::as_const(writtenAgain)) {
                if (!stored.noEvidence.contains(path)) {
                    first << path;
                }
            }
            if (holdsOtherCaptures(captureFolder, first, held, stored, logger)) {
                comparison.holdsNoneOfTheStored = true;
                comparison.added.clear();
                comparison.missing = 0;
                // None of its RAW files is a stored one, whatever its path.
                comparison.notStored = found.size();
                return comparison;
            }
        }
        if (changedFiles) {
            // In a folder that holds the stored files, one at a stored path with another size
            // was written anew in place (or replaced): its row takes its size and metadata,
            // whatever its times say.
            comparison.changed << resized << writtenAgain;
        }
        return comparison;
    } catch (const ComparisonStopped&) {
        return std::nullopt;
    }
}

} // namespace Tessery
