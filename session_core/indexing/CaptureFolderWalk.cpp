#include "session_core/indexing/CaptureFolderWalk.h"

#include "platform/core/SystemErrorWords.h"
#include "platform/log/Logger.h"
#include "platform/uti/TypeIdentifiers.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace Keelstone {

CaptureFolderWalkError::CaptureFolderWalkError(QString folder, int code)
    : m_folder(std::move(folder))
    , m_code(code) {}

CaptureFolderWalkError CaptureFolderWalkError::nestedTooDeep(QString folder) {
    CaptureFolderWalkError error(std::move(folder), 0);
    error.m_reason = QStringLiteral("It lies more than %1 folders deep.").arg(maximumCaptureFolderNesting);
    return error;
}

CaptureFolderWalkError CaptureFolderWalkError::nameNotUtf8(QString item, bool isFolder) {
    CaptureFolderWalkError error(std::move(item), EILSEQ);
    error.m_reason = QStringLiteral("Its name is not valid UTF-8; rename it to have it counted.");
    error.m_isFolder = isFolder;
    return error;
}

CaptureFolderWalkError CaptureFolderWalkError::readInPart(QString folder, int code, QStringList unreadItems) {
    CaptureFolderWalkError error(std::move(folder), code);
    error.m_unreadItems = std::move(unreadItems);
    return error;
}

QString CaptureFolderWalkError::description() const {
    return QStringLiteral("The capture folder could not be read at “%1”.").arg(m_folder);
}

QString CaptureFolderWalkError::failureReason() const {
    if (!m_reason.isEmpty()) {
        return m_reason;
    }
    // The system's own words ("Permission denied") are the log's.
    if (m_unreadItems.isEmpty()) {
        return Platform::systemReason(m_code, Platform::SystemAccess::read);
    }
    QStringList names;
    for (const QString& item : m_unreadItems) {
        names << QStringLiteral("“%1”").arg(item.mid(item.lastIndexOf(QLatin1Char('/')) + 1));
    }
    return QStringLiteral("Its items %1 could not be looked at: %2.")
        .arg(names.join(QStringLiteral(", ")), Platform::systemCause(m_code, Platform::SystemAccess::read));
}

namespace {

const char* const skippingMessage = "Skipping %s due to lack of resource values.";

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

class Walk {
public:
    Walk(const QString& root, const std::optional<QString>& testFolderName, const Platform::Logger& logger,
         std::vector<CaptureFolderWalkError>* skippedFolders, const WalkFileSystem& fileSystem)
        : m_root(root)
        , m_displayRoot(root)
        , m_filter(testFolderName)
        , m_logger(logger)
        , m_skippedFolders(skippedFolders)
        , m_fileSystem(fileSystem) {
        while (m_displayRoot.size() > 1 && m_displayRoot.endsWith(QLatin1Char('/'))) {
            m_displayRoot.chop(1);
        }
    }

    std::vector<WalkedFile> run() {
        walkRoot();
        return std::move(m_files);
    }

    // Hands the files found to `consume` every `batchSize` files and at the end.
    void run(std::size_t batchSize, const std::function<void(std::vector<WalkedFile>&&)>& consume) {
        m_batchSize = std::max<std::size_t>(batchSize, 1);
        m_consume = &consume;
        m_files.reserve(m_batchSize);
        walkRoot();
        handOn();
    }

private:
    void walkRoot() {
        const int fd = ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            throw CaptureFolderWalkError(m_root, errno);
        }
        walk(fd, QString());
    }

    // Takes ownership of `fd`, an open folder whose path relative to the root is
    // `prefix` ("" or ending in "/").
    void walk(int fd, const QString& prefix) {
        DirectoryHandle directory(::fdopendir(fd));
        if (!directory) {
            const int code = errno;
            ::close(fd);
            failFolder(prefix, code);
            return;
        }
        const int directoryFD = ::dirfd(directory.get());
        if (!canLookInto(directoryFD, prefix)) {
            return;
        }
        QStringList unread; // listed, and not to be looked at
        int unreadCode = 0;
        while (true) {
            errno = 0;
            const dirent* entry = ::readdir(directory.get());
            if (!entry) {
                if (errno != 0) {
                    failFolder(prefix, errno);
                } else if (!unread.isEmpty()) {
                    readInPart(prefix, unreadCode, std::move(unread));
                }
                return;
            }
            const char* rawName = entry->d_name;
            if (CaptureFolderFilter::isHidden(rawName)) {
                continue; // ".", ".." and hidden items
            }
            unsigned char type = entry->d_type;
            struct stat status {};
            bool haveStatus = false;
            if (type == DT_UNKNOWN) {
                if (m_fileSystem.status(directoryFD, prefix, rawName, status) != 0) {
                    failEntry(rawName, prefix, unread, unreadCode);
                    continue;
                }
                haveStatus = true;
                type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_LNK;
            }
            if (type == DT_DIR) {
                enterFolder(directoryFD, rawName, prefix);
            } else if (type == DT_REG) {
                if (!isRawName(rawName)) {
                    continue;
                }
                const auto name = decodeName(rawName);
                if (!name) {
                    skipBadName(rawName, prefix, false);
                    continue;
                }
                if (!haveStatus && m_fileSystem.status(directoryFD, prefix, rawName, status) != 0) {
                    failEntry(rawName, prefix, unread, unreadCode);
                    continue;
                }
                m_files.push_back(WalkedFile{
                    prefix + *name, static_cast<std::int64_t>(status.st_size),
                    static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec,
                    static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 +
                        status.st_ctim.tv_nsec});
                if (m_consume && m_files.size() >= m_batchSize) {
                    handOn();
                }
            }
            // Links, devices, pipes and sockets are never RAW images.
        }
    }

    void enterFolder(int parentFD, const char* rawName, const QString& prefix) {
        const auto name = decodeName(rawName);
        if (!name) {
            skipBadName(rawName, prefix, true);
            return;
        }
        switch (m_filter.folder(*name, m_depth + 1)) {
        case CaptureFolderFilter::Verdict::kept:
            break;
        case CaptureFolderFilter::Verdict::tooDeep:
            // Each level holds a descriptor and a call, so a chain of folders far deeper than
            // any shoot has would exhaust one or the other.
            skipFolder(CaptureFolderWalkError::nestedTooDeep(displayPath(prefix + *name)), prefix + *name);
            return;
        default:
            return;
        }
        const int fd = m_fileSystem.openFolder(parentFD, prefix, rawName);
        if (fd < 0) {
            if (errno == ENOENT) {
                // Removed while the walk ran: nothing left to index there.
                skip(rawName);
                return;
            }
            failFolder(prefix + *name, errno);
            return;
        }
        ++m_depth;
        walk(fd, prefix + *name + QLatin1Char('/'));
        --m_depth;
    }

    bool isRawName(const char* rawName) {
        const char* dot = std::strrchr(rawName, '.');
        if (!dot || dot[1] == '\0') {
            return false;
        }
        std::string extension(dot + 1);
        for (char& c : extension) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        const auto known = m_rawExtensions.find(extension);
        if (known != m_rawExtensions.end()) {
            return known->second;
        }
        const bool raw = Platform::isRawImage(QStringLiteral("x.") + QString::fromUtf8(extension));
        m_rawExtensions.emplace(std::move(extension), raw);
        return raw;
    }

    static std::optional<QString> decodeName(const char* rawName) {
        const std::size_t length = std::strlen(rawName);
        bool ascii = true;
        for (std::size_t i = 0; i < length; ++i) {
            if (static_cast<unsigned char>(rawName[i]) >= 0x80) {
                ascii = false;
                break;
            }
        }
        if (ascii) {
            return QString::fromLatin1(rawName, static_cast<qsizetype>(length));
        }
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString name = decoder.decode(QByteArrayView(rawName, static_cast<qsizetype>(length)));
        if (decoder.hasError()) {
            return std::nullopt;
        }
        return name;
    }

    void skip(const char* rawName) const {
        // A name that is not UTF-8 still gets a readable log line.
        m_logger.error(skippingMessage, QString::fromUtf8(rawName));
    }

    // A name that is not UTF-8 cannot be stored as a path that opens the item again: it
    // is left out, and named to the caller as the file system gives it, decoded with
    // replacement characters.
    void skipBadName(const char* rawName, const QString& prefix, bool isFolder) const {
        skip(rawName);
        if (m_skippedFolders) {
            const QString relative = prefix + QString::fromUtf8(rawName);
            CaptureFolderWalkError skipped =
                CaptureFolderWalkError::nameNotUtf8(displayPath(relative), isFolder);
            skipped.setRelativePath(relative);
            m_skippedFolders->push_back(std::move(skipped));
        }
    }

    // Whether anything in the open folder at `prefix` can be looked at. One that can be
    // listed but not looked into (mode 0644) would show every name and no file: the
    // capture folder fails the walk as one that cannot be read, a folder inside it is
    // left out as an unreadable one is, whatever the code.
    bool canLookInto(int fd, const QString& prefix) {
        struct stat status {};
        if (m_fileSystem.status(fd, prefix, ".", status) == 0) {
            return true;
        }
        const int code = errno;
        if (prefix.isEmpty()) {
            throw CaptureFolderWalkError(m_displayRoot, code);
        }
        const QString folder = prefix.chopped(1);
        if (code == ENOENT) {
            // Removed while the walk ran: nothing left to index there.
            m_logger.error(skippingMessage, folder);
            return false;
        }
        skipFolder(CaptureFolderWalkError(displayPath(folder), code), folder);
        return false;
    }

    // An entry of the folder at `prefix` was listed but cannot be looked at, although
    // the folder can: gone since, or an I/O error or a stale handle on a network share.
    // It is skipped and the walk goes on; one not gone is noted for its folder.
    void failEntry(const char* rawName, const QString& prefix, QStringList& unread, int& unreadCode) const {
        const int code = errno;
        skip(rawName);
        if (code == ENOENT) {
            return;
        }
        if (unread.isEmpty()) {
            unreadCode = code;
        }
        unread << prefix + QString::fromUtf8(rawName);
    }

    // The folder at `prefix` was read without the items in `unread`: handed to the
    // caller, so that what is stored of them stands and the user hears of it.
    void readInPart(const QString& prefix, int code, QStringList unread) const {
        if (!m_skippedFolders) {
            return;
        }
        const QString folder = prefix.isEmpty() ? prefix : prefix.chopped(1);
        CaptureFolderWalkError skipped =
            CaptureFolderWalkError::readInPart(displayPath(folder), code, std::move(unread));
        skipped.setRelativePath(folder);
        m_skippedFolders->push_back(std::move(skipped));
    }

    // A folder inside the capture folder that cannot be opened or read, for whatever
    // reason (another user's folder, a dead network mount, an I/O error), is left out with
    // a log line and handed to the caller, so that what was counted there stands and the
    // rest is read; only the capture folder itself fails the walk. `prefix` is "" for the
    // capture folder, else may end in "/".
    void failFolder(QString prefix, int code) {
        if (prefix.endsWith(QLatin1Char('/'))) {
            prefix.chop(1);
        }
        if (prefix.isEmpty()) {
            CaptureFolderWalkError error(displayPath(prefix), code);
            error.setRelativePath(prefix);
            throw error;
        }
        skipFolder(CaptureFolderWalkError(displayPath(prefix), code), prefix);
    }

    // Leaves out the folder at `relative` with a log line, handing it to the caller.
    void skipFolder(CaptureFolderWalkError skipped, const QString& relative) const {
        m_logger.error("Skipping folder %s: %s", relative, skipped.failureReason());
        if (m_skippedFolders) {
            skipped.setRelativePath(relative);
            m_skippedFolders->push_back(std::move(skipped));
        }
    }

    QString displayPath(const QString& relative) const {
        if (relative.isEmpty()) {
            return m_displayRoot;
        }
        return m_displayRoot == QStringLiteral("/") ? m_displayRoot + relative
                                                    : m_displayRoot + QLatin1Char('/') + relative;
    }

    void handOn() {
        if (m_files.empty()) {
            return;
        }
        std::vector<WalkedFile> batch;
        batch.reserve(m_batchSize);
        std::swap(batch, m_files);
        (*m_consume)(std::move(batch));
    }

    QString m_root;
    QString m_displayRoot; // without a trailing "/"
    CaptureFolderFilter m_filter;
    const Platform::Logger& m_logger;
    std::vector<CaptureFolderWalkError>* m_skippedFolders;
    const WalkFileSystem& m_fileSystem;
    std::vector<WalkedFile> m_files;
    std::unordered_map<std::string, bool> m_rawExtensions;
    const std::function<void(std::vector<WalkedFile>&&)>* m_consume = nullptr;
    std::size_t m_batchSize = 0;
    int m_depth = 0; // folders below the capture folder of the one being read
};

} // namespace

std::vector<WalkedFile> walkCaptureFolder(const QString& captureFolder,
                                          const std::optional<QString>& testFolderName,
                                          const Platform::Logger& logger,
                                          std::vector<CaptureFolderWalkError>* skippedFolders,
                                          const WalkFileSystem& fileSystem) {
    return Walk(captureFolder, testFolderName, logger, skippedFolders, fileSystem).run();
}

QString skippedFoldersMessage(const std::vector<CaptureFolderWalkError>& skippedFolders, SkippedBy walk) {
    QStringList folders;
    QStringList readInPart;
    QStringList files;
    for (const CaptureFolderWalkError& item : skippedFolders) {
        // Inside the sentence that lists them, each reason without its full stop.
        QString reason = item.failureReason();
        if (reason.endsWith(u'.')) {
            reason.chop(1);
        }
        (item.isReadInPart() ? readInPart
         : item.isFolder()   ? folders
                             : files)
            << QStringLiteral("“%1” (%2)").arg(item.folder(), reason);
    }
    // A catch-up compares the folder with the stored files; it builds no index.
    const QString leftOut = walk == SkippedBy::index
                                ? QStringLiteral("left out of the index")
                                : QStringLiteral("left out while catching up with the capture folder");
    QStringList sentences;
    if (!folders.isEmpty()) {
        sentences << QStringLiteral("Folders that could not be read were %1: %2.")
                         .arg(leftOut, folders.join(QStringLiteral(", ")));
    }
    if (!readInPart.isEmpty()) {
        // Their other files were counted: they were not left out.
        const QString read = walk == SkippedBy::index ? QStringLiteral("indexed")
                                                      : QStringLiteral("compared with the stored files");
        sentences << QStringLiteral("Folders that could not be read in full were %1 without the items that "
                                    "could not be looked at: %2.")
                         .arg(read, readInPart.join(QStringLiteral(", ")));
    }
    if (!files.isEmpty()) {
        sentences << QStringLiteral("RAW files that could not be read were %1: %2.")
                         .arg(leftOut, files.join(QStringLiteral(", ")));
    }
    return sentences.join(QLatin1Char(' '));
}

void walkCaptureFolder(const QString& captureFolder, const std::optional<QString>& testFolderName,
                       const Platform::Logger& logger, std::size_t batchSize,
                       const std::function<void(std::vector<WalkedFile>&&)>& consume,
                       std::vector<CaptureFolderWalkError>* skippedFolders,
                       const WalkFileSystem& fileSystem) {
    Walk(captureFolder, testFolderName, logger, skippedFolders, fileSystem).run(batchSize, consume);
}

} // namespace Keelstone
