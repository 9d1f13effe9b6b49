#pragma once

#include "platform/concurrency/ThreadRole.h"
#include "platform/core/Error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <future>

namespace TessExtensions {

// A download that could not be made: the transfer's own error (connection, TLS, protocol).
class DownloadError : public Platform::Error {
public:
    DownloadError(QString description, int code);

    // libcurl's result code; 0 for a transfer that ended with neither an error nor a file.
    int code() const { return m_code; }

private:
    int m_code;
};

// What the server answered (of the last response, after redirects).
struct DownloadResponse {
    QUrl url;
    long statusCode = 0;
    QString mimeType;
    qint64 expectedContentLength = -1;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// The downloaded body in a private file (mode 0600) inside a private folder (mode 0700) of its own.
// The folder and whatever is left in it are removed when this object goes; move the file out to
// keep it.
class DownloadedFile {
public:
    DownloadedFile(QString folder, QString path, DownloadResponse response);
    ~DownloadedFile();
    DownloadedFile(DownloadedFile&& other) noexcept;
    DownloadedFile& operator=(DownloadedFile&& other) noexcept;
    DownloadedFile(const DownloadedFile&) = delete;
    DownloadedFile& operator=(const DownloadedFile&) = delete;

    const QString& path() const { return m_path; }
    QUrl url() const { return QUrl::fromLocalFile(m_path); }
    const DownloadResponse& response() const { return m_response; }

private:
    QString m_folder;
    QString m_path;
    DownloadResponse m_response;
};

// Downloads the URL (http or https only, redirects followed, TLS peers and host names verified).
// An HTTP error status is an answer, not a failure: check response().statusCode. Throws
// DownloadError when the transfer fails. Blocks, so never on main.
DownloadedFile downloadFile(const QUrl& url) EXCLUDES(Platform::mainThread);

// The same on a thread of its own; the future gives the file or rethrows the error.
std::future<DownloadedFile> downloadFileAsync(const QUrl& url);

// The user's private folder for temporary files: $XDG_RUNTIME_DIR when it is a folder of ours
// that nobody else may enter and that can be written, else a 0700 folder of the user's own
// under the system temporary folder. Throws PrivateFolderError naming each folder and why
// when neither can be used.
QString privateTemporaryFolder();

} // namespace TessExtensions
