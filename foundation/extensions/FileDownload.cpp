/*
 * Downloads one http or https URL with libcurl into a fresh private folder and hands the file back
 * as a DownloadedFile that owns that folder. downloadFile makes the folder, creates the file
 * inside it, and runs a blocking transfer. During the transfer, writeBody streams the body into
 * the file descriptor and collectHeader gathers the last response's headers, both through one
 * shared Transfer. RAII guards close the descriptor and remove the folder on every throw. On
 * success the guard releases the folder to the DownloadedFile, whose destructor removes it.
 */
#include "foundation/extensions/FileDownload.h"

#include "foundation/extensions/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <curl/curl.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace TessExtensions {

namespace {

// curl_global_init must run once before any handle is made and is not thread-safe, while downloads
// may start on several threads at once.
void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

struct Transfer {
    int fd = -1;
    bool writeFailed = false;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// Returning less than size × count makes libcurl abort the transfer with a write error;
// writeFailed records that the cause was the disk, not the network.
size_t writeBody(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t total = size * count;
    size_t written = 0;
    while (written < total) {
        const ssize_t result = ::write(transfer->fd, data + written, total - written);
        if (result < 0) {
            // A write interrupted by a signal is retried for the remaining bytes rather than
            // treated as a failure.
            if (errno == EINTR) {
                continue;
            }
            transfer->writeFailed = true;
            return 0;
        }
        written += static_cast<size_t>(result);
    }
    return total;
}

// libcurl calls this once per header line, status lines included, so the list is rebuilt for each
// response in a redirect chain.
size_t collectHeader(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t total = size * count;
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(total)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new response (after a redirect or a 100 Continue): only the last one counts.
        transfer->headers.clear();
    } else if (const qsizetype colon = line.indexOf(':'); colon > 0) {
        // Only lines with a colon after at least one character count, so blank separator lines and
        // malformed lines are dropped.
        transfer->headers.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return total;
}

// Empty means nothing is owned, as after a move or a release, so nothing is removed.
void removeFolder(const QString& folder) {
    if (!folder.isEmpty()) {
        QDir(folder).removeRecursively();
    }
}

struct FolderGuard {
    QString folder;
    ~FolderGuard() { removeFolder(folder); }
    // Empties the guard so its destructor leaves the folder in place, and passes ownership to the
    // caller.
    QString release() { return std::exchange(folder, QString()); }
};

} // namespace

DownloadError::DownloadError(QString description, int code)
    : Platform::Error(std::move(description))
    , m_code(code) {}

DownloadedFile::DownloadedFile(QString folder, QString path, DownloadResponse response)
    : m_folder(std::move(folder))
    , m_path(std::move(path))
    , m_response(std::move(response)) {}

DownloadedFile::~DownloadedFile() {
    removeFolder(m_folder);
}

// The source's folder is emptied, so only the new object removes the folder on destruction.
DownloadedFile::DownloadedFile(DownloadedFile&& other) noexcept
    : m_folder(std::exchange(other.m_folder, QString()))
    , m_path(std::move(other.m_path))
    , m_response(std::move(other.m_response)) {}

DownloadedFile& DownloadedFile::operator=(DownloadedFile&& other) noexcept {
    if (this != &other) {
        // The folder this object owned is removed first, or it would be left on disk once
        // replaced.
        removeFolder(m_folder);
        m_folder = std::exchange(other.m_folder, QString());
        m_path = std::move(other.m_path);
        m_response = std::move(other.m_response);
    }
    return *this;
}

QString privateTemporaryFolder() {
    return firstPrivateFolder(temporaryFolderCandidates(),
                              QStringLiteral("No private folder for temporary files can be written."));
}

DownloadedFile downloadFile(const QUrl& url) {
    initialiseCurl();

    QByteArray folderTemplate = QFile::encodeName(privateTemporaryFolder()) + "/download-XXXXXX";
    // mkdtemp replaces the XXXXXX in place and creates the folder with mode 0700, so
    // folderTemplate then holds the real path.
    if (::mkdtemp(folderTemplate.data()) == nullptr) {
        throw DownloadError(QStringLiteral("A private folder for the download could not be created."), 0);
    }
    const QString folder = QFile::decodeName(folderTemplate);
    // Removed on every failure below, so nothing is left behind.
    FolderGuard guard{folder};

    QString name = QFileInfo(url.path()).fileName();
    if (name.isEmpty() || name == u".." || name == u".") {
        name = QStringLiteral("download");
    }
    const QString path = folder + u'/' + name;
    FileDescriptor file;
    file.fd = ::open(QFile::encodeName(path).constData(),
                     O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file.fd < 0) {
        throw DownloadError(QStringLiteral("The file for the download could not be created."), 0);
    }

    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
    if (!curl) {
        throw DownloadError(QStringLiteral("The download could not be started."), CURLE_FAILED_INIT);
    }
    Transfer transfer;
    transfer.fd = file.fd;
    // Zero-filled so an untouched buffer reads as empty, and the message then falls back to
    // curl_easy_strerror.
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray address = url.toEncoded();
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, address.constData());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 16L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without this, libcurl may use signals for timeouts, which does not work when downloads run
    // on threads other than the main one.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 60L);
    // Give up on a transfer that stalls for a minute, as an idle request would time out.
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, 60L);
    // An empty string accepts every encoding libcurl supports and decodes it, so the file holds
    // the decoded body.
    curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &collectHeader);
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);

    const CURLcode result = curl_easy_perform(handle);
    if (result != CURLE_OK) {
        const QString detail = errorText[0] != '\0' ? QString::fromUtf8(errorText)
                                                    : QString::fromUtf8(curl_easy_strerror(result));
        // A write failure is checked first because libcurl then reports only a generic write
        // error.
        throw DownloadError(transfer.writeFailed ? QStringLiteral("The downloaded data could not be written.")
                                                 : QStringLiteral("The download failed: %1").arg(detail),
                            result);
    }
    // fsync makes sure the data reached the disk before success is reported. The descriptor is set
    // to -1 before close, so the guard never closes it a second time, even when close fails.
    if (::fsync(file.fd) != 0 || ::close(std::exchange(file.fd, -1)) != 0) {
        throw DownloadError(QStringLiteral("The downloaded data could not be written."), 0);
    }

    DownloadResponse response;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &response.statusCode);
    // A successful transfer with status 0 means no HTTP response was recorded.
    if (response.statusCode == 0) {
        throw DownloadError(QStringLiteral("The download ended with neither a file nor an error."), 0);
    }
    char* effective = nullptr;
    curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &effective);
    // After redirects this is the last address fetched; the requested URL is the fallback.
    response.url = effective ? QUrl::fromEncoded(QByteArray(effective)) : url;
    char* contentType = nullptr;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType);
    if (contentType) {
        // Parameters are cut off, so "text/html; charset=utf-8" becomes "text/html".
        response.mimeType = QString::fromLatin1(contentType).section(u';', 0, 0).trimmed();
    }
    // Remains -1 when the server sent no length.
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    response.expectedContentLength = length;
    response.headers = std::move(transfer.headers);

    return DownloadedFile(guard.release(), path, std::move(response));
}

std::future<DownloadedFile> downloadFileAsync(const QUrl& url) {
    // The URL is captured by value because the caller's reference may be gone when the new thread
    // starts. An exception thrown by downloadFile is rethrown by the future's get.
    return std::async(std::launch::async, [url] { return downloadFile(url); });
}

} // namespace TessExtensions
