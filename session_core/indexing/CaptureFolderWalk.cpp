#include "session_core/indexing/CaptureFolderWalk.h"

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

QString CaptureFolderWalkError::description() const {
    return QStringLiteral("The capture folder could not be read at “%1”.").arg(m_folder);
}

QString CaptureFolderWalkError::failureReason() const {
    if (!m_reason.isEmpty()) {
        return m_reason;
    }
    return QString::fromLocal8Bit(std::strerror(m_code));
}

namespace {

const char* const skippingMessage = "Skipping %s due to lack of resource values.";

struct DirectoryCloser {
    void operator()(DIR* directory) const { ::closedir(directory); }
};
using DirectoryHandle = std::unique_ptr<DIR, DirectoryCloser>;

// A folder that the user may not read, such as another user's folder or
// "lost+found"; other failures end the walk, so that an index is never silently
// partial.
bool isUnreadable(int code) {
    return code == EACCES || code == EPERM;
}

class Walk {
public:
    Walk(const QString& root, const std::optional<QString>& testFolderName, const Platform::Logger& logger,
         std::vector<CaptureFolderWalkError>* skippedFolders)
        : m_root(root)
        , m_logger(logger)
        , m_skippedFolders(skippedFolders) {
        if (testFolderName) {
            m_testFolderName = testFolderName->normalized(QString::NormalizationForm_C);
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
        while (true) {
            errno = 0;
            const dirent* entry = ::readdir(directory.get());
            if (!entry) {
                if (errno != 0) {
                    failFolder(prefix, errno);
                }
                return;
            }
            const char* rawName = entry->d_name;
            if (rawName[0] == '.') {
                continue; // ".", ".." and hidden items
            }
            unsigned char type = entry->d_type;
            struct stat status {};
            bool haveStatus = false;
            if (type == DT_UNKNOWN) {
                if (::fstatat(directoryFD, rawName, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                    skip(rawName);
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
                    skip(rawName);
                    continue;
                }
                if (!haveStatus && ::fstatat(directoryFD, rawName, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                    skip(rawName);
                    continue;
                }
                m_files.push_back(
                    WalkedFile{prefix + *name, static_cast<std::int64_t>(status.st_size),
                               static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                                   status.st_mtim.tv_nsec});
                if (m_consume && m_files.size() >= m_batchSize) {
                    handOn();
                }
            }
            // Links, devices, pipes and sockets are never RAW images.
        }
    }

    void enterFolder(int parentFD, const char* rawName, const QString& prefix) {
        if (std::strcmp(rawName, "CaptureOne") == 0) {
            return;
        }
        const auto name = decodeName(rawName);
        if (!name) {
            skip(rawName);
            return;
        }
        if (m_testFolderName && name->normalized(QString::NormalizationForm_C) == *m_testFolderName) {
            return;
        }
        if (m_depth == maximumCaptureFolderNesting) {
            // Each level holds a descriptor and a call, so a chain of folders far deeper than
            // any shoot has would exhaust one or the other.
            skipFolder(CaptureFolderWalkError::nestedTooDeep(displayPath(prefix + *name)), prefix + *name);
            return;
        }
        const int fd = ::openat(parentFD, rawName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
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

    // A folder inside the capture folder that cannot be read is left out with a log
    // line and handed to the caller; the capture folder itself, or any other failure,
    // fails the walk. `prefix` is "" for the capture folder, else may end in "/".
    void failFolder(QString prefix, int code) {
        if (prefix.isEmpty() || !isUnreadable(code)) {
            throw CaptureFolderWalkError(displayPath(prefix), code);
        }
        if (prefix.endsWith(QLatin1Char('/'))) {
            prefix.chop(1);
        }
        skipFolder(CaptureFolderWalkError(displayPath(prefix), code), prefix);
    }

    // Leaves out the folder at `relative` with a log line, handing it to the caller.
    void skipFolder(CaptureFolderWalkError skipped, const QString& relative) const {
        m_logger.error("Skipping folder %s: %s", relative, skipped.failureReason());
        if (m_skippedFolders) {
            m_skippedFolders->push_back(std::move(skipped));
        }
    }

    QString displayPath(const QString& relative) const {
        if (relative.isEmpty()) {
            return m_root;
        }
        return m_root + QLatin1Char('/') + relative;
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
    std::optional<QString> m_testFolderName;
    const Platform::Logger& m_logger;
    std::vector<CaptureFolderWalkError>* m_skippedFolders;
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
                                          std::vector<CaptureFolderWalkError>* skippedFolders) {
    return Walk(captureFolder, testFolderName, logger, skippedFolders).run();
}

QString skippedFoldersMessage(const std::vector<CaptureFolderWalkError>& skippedFolders) {
    QStringList folders;
    for (const CaptureFolderWalkError& folder : skippedFolders) {
        folders << QStringLiteral("“%1” (%2)").arg(folder.folder(), folder.failureReason());
    }
    return QStringLiteral("Folders that could not be read were left out of the index: %1.")
        .arg(folders.join(QStringLiteral(", ")));
}

void walkCaptureFolder(const QString& captureFolder, const std::optional<QString>& testFolderName,
                       const Platform::Logger& logger, std::size_t batchSize,
                       const std::function<void(std::vector<WalkedFile>&&)>& consume,
                       std::vector<CaptureFolderWalkError>* skippedFolders) {
    Walk(captureFolder, testFolderName, logger, skippedFolders).run(batchSize, consume);
}

} // namespace Keelstone
