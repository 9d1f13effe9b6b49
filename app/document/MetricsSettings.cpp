/*
 * Reads where metrics go from the user defaults, and the access token from its own file, refusing
 * either when it cannot be used. load checks the server address and keeps the default organization
 * and bucket where none is set. readToken opens, checks and reads the token file through one file
 * descriptor.
 */
#include "app/document/MetricsSettings.h"

#include "platform/defaults/UserDefaults.h"

#include <QFile>
#include <QStandardPaths>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Tessery {

namespace {

bool isLoopback(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (host == QLatin1String("::1")) {
        return true;
    }
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4 || parts.first() != QLatin1String("127")) {
        return false;
    }
    for (const QString& part : parts) {
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 255) {
            return false;
        }
    }
    return true;
}

// Closes the descriptor when it goes out of scope, so every throw below releases it.
struct FileDescriptor {
    int fd = -1;
    ~FileDescriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace

MetricsSettingsError::MetricsSettingsError(QString reason)
    : m_reason(std::move(reason)) {}

QString MetricsSettingsError::description() const {
    return QStringLiteral("The metrics settings can\u2019t be used: %1").arg(m_reason);
}

MetricsSettings MetricsSettings::load(const Platform::UserDefaults& defaults) {
    MetricsSettings settings;
    if (const QString organization = defaults.string(organizationKey); !organization.isEmpty()) {
        settings.organization = organization;
    }
    if (const QString bucket = defaults.string(bucketKey); !bucket.isEmpty()) {
        settings.bucket = bucket;
    }
    const QString server = defaults.string(serverKey).trimmed();
    // An empty or blank address turns metrics off without an error.
    if (server.isEmpty()) {
        return settings;
    }
    const QUrl url(server, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http")) || !url.userInfo().isEmpty() ||
        url.hasQuery() || url.hasFragment()) {
        throw MetricsSettingsError(QStringLiteral("The server address is not an http or https address."));
    }
    if (scheme == QLatin1String("http") && !isLoopback(url.host())) {
        throw MetricsSettingsError(
            QStringLiteral("The server address must use https unless the server runs on this computer."));
    }
    settings.server = url;
    return settings;
}

QString MetricsSettings::tokenFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Tessery/metrics-token");
}

QByteArray MetricsSettings::readToken(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    // O_NOFOLLOW makes the open fail when the path's last component is a symbolic link. O_CLOEXEC
    // keeps the descriptor out of processes started later.
    FileDescriptor file{::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)};
    if (file.fd < 0) {
        throw MetricsSettingsError(
            QStringLiteral("The access token file \u201C%1\u201D can\u2019t be read.").arg(path));
    }
    struct stat status {};
    // fstat checks the opened file itself, so the file that is checked is the one that is read.
    // Any group or other permission bit refuses the file: mode 0640 leaves 0040 after the mask and
    // fails, while 0600 leaves 0.
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::getuid() ||
        (status.st_mode & 0077) != 0) {
        throw MetricsSettingsError(QStringLiteral("The access token file \u201C%1\u201D must be your own "
                                                  "file, readable only by you (mode 600).")
                                       .arg(path));
    }
    QByteArray token;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(file.fd, buffer, sizeof buffer);
        if (count < 0) {
            throw MetricsSettingsError(
                QStringLiteral("The access token file \u201C%1\u201D can\u2019t be read.").arg(path));
        }
        if (count == 0) {
            break;
        }
        token.append(buffer, count);
        // The limit is checked after each chunk is appended, so a file of up to 65,536 bytes is
        // accepted and a longer one throws.
        if (token.size() > 64 * 1024) {
            throw MetricsSettingsError(
                QStringLiteral("The access token file \u201C%1\u201D is too large.").arg(path));
        }
    }
    // Trimming drops surrounding white space such as a final newline; white space inside the token
    // is refused below.
    token = token.trimmed();
    if (token.isEmpty()) {
        throw MetricsSettingsError(
            QStringLiteral("The access token file \u201C%1\u201D is empty.").arg(path));
    }
    for (const char character : token) {
        // Control characters, blanks and DEL would not fit in the "Token <token>" header value.
        if (character <= ' ' || character == 0x7F) {
            throw MetricsSettingsError(
                QStringLiteral("The access token in \u201C%1\u201D holds characters a token can\u2019t have.")
                    .arg(path));
        }
    }
    return token;
}

} // namespace Tessery
