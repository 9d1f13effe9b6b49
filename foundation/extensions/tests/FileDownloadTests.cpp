#include "foundation/extensions/FileDownload.h"
#include "foundation/extensions/tests/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace TessExtensions;

namespace {

// A web server on 127.0.0.1 serving `root`, over TLS when given a certificate and key.
const char* serverScript = R"(
import http.server, ssl, sys
server = http.server.HTTPServer(('127.0.0.1', 0), http.server.SimpleHTTPRequestHandler)
if len(sys.argv) > 2:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)";

class LocalServer {
public:
    // The script binds port 0 so the system chooses a free port and prints it on its first line;
    // if nothing arrives within 30 seconds, toInt yields 0, which tests reject with ASSERT_GT.
    explicit LocalServer(const QString& root, const QStringList& tls = {}) {
        m_process.setWorkingDirectory(root);
        m_process.start(QStringLiteral("python3"),
                        QStringList{QStringLiteral("-c"), QString::fromUtf8(serverScript)} + tls);
        m_process.waitForReadyRead(30000);
        m_port = m_process.readLine().trimmed().toInt();
    }
    // Killing and waiting frees the port, so once the server is gone nothing listens there, which
    // FailuresAreErrors relies on.
    ~LocalServer() {
        m_process.kill();
        m_process.waitForFinished();
    }

    int port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

mode_t modeOf(const QString& path) {
    // The zero-initialised struct makes a failed stat yield mode 0.
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    // The mask keeps the permission bits and drops the file-type bits, so a regular file with mode
    // 0100600 gives 0600.
    return status.st_mode & 07777;
}

class FileDownload : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_root.isValid());
        QFile file(m_root.filePath(QStringLiteral("frame.bin")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        m_body.resize(300000);
        for (qsizetype i = 0; i < m_body.size(); ++i) {
            // i * 7 wraps within a char, so the bytes vary and a lost, repeated or shifted chunk
            // would change the comparison.
            m_body[i] = static_cast<char>(i * 7);
        }
        file.write(m_body);
        file.close();
        QDir(m_root.path()).mkdir(QStringLiteral("folder"));
    }

    QTemporaryDir m_root;
    QByteArray m_body;
};

TEST_F(FileDownload, BodyLandsInPrivateFile) {
    LocalServer server(m_root.path());
    ASSERT_GT(server.port(), 0);
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/frame.bin").arg(server.port()));
    QString folder;
    {
        // The inner block ends the DownloadedFile's life before the check below that its folder is
        // gone.
        const DownloadedFile downloaded = downloadFile(url);
        QFile file(downloaded.path());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), m_body);
        // 0600 is read and write for the owner only, and 0700 below is the same for the folder
        // plus search.
        EXPECT_EQ(modeOf(downloaded.path()), 0600u);
        folder = QFileInfo(downloaded.path()).path();
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(downloaded.response().statusCode, 200);
        EXPECT_EQ(downloaded.response().url, url);
        EXPECT_EQ(downloaded.response().expectedContentLength, m_body.size());
        EXPECT_EQ(downloaded.url(), QUrl::fromLocalFile(downloaded.path()));
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(FileDownload, AsynchronousFormAndRedirects) {
    LocalServer server(m_root.path());
    // The path has no trailing slash; Python's simple handler redirects a folder request to
    // "/folder/", which the test expects as the final URL, with an HTML listing as the body.
    auto future = downloadFileAsync(QUrl(QStringLiteral("http://127.0.0.1:%1/folder").arg(server.port())));
    const DownloadedFile downloaded = future.get();
    EXPECT_EQ(downloaded.response().statusCode, 200);
    EXPECT_EQ(downloaded.response().url.path(), QStringLiteral("/folder/"));
    EXPECT_EQ(downloaded.response().mimeType, QStringLiteral("text/html"));
}

TEST_F(FileDownload, ErrorStatusIsAnAnswer) {
    LocalServer server(m_root.path());
    const DownloadedFile downloaded =
        downloadFile(QUrl(QStringLiteral("http://127.0.0.1:%1/none").arg(server.port())));
    // A 404 is returned as a response with that status rather than thrown.
    EXPECT_EQ(downloaded.response().statusCode, 404);
}

TEST_F(FileDownload, FailuresAreErrors) {
    // Nothing listens on the port any more once the server is gone.
    int port = 0;
    {
        LocalServer server(m_root.path());
        port = server.port();
    }
    struct Case {
        QUrl url;
        int code;
    };
    const std::vector<Case> cases = {
        {QUrl(QStringLiteral("http://127.0.0.1:%1/frame.bin").arg(port)), CURLE_COULDNT_CONNECT},
        {QUrl::fromLocalFile(m_root.filePath(QStringLiteral("frame.bin"))), CURLE_UNSUPPORTED_PROTOCOL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        try {
            downloadFile(c.url);
            ADD_FAILURE() << "downloaded";
        } catch (const DownloadError& error) {
            EXPECT_EQ(error.code(), c.code);
            EXPECT_FALSE(error.description().isEmpty());
        }
    }
    // The asynchronous form is expected to deliver the same error through the future's get.
    EXPECT_THROW(downloadFileAsync(cases[0].url).get(), DownloadError);
}

TEST_F(FileDownload, UntrustedCertificateIsRefused) {
    const QString certificate = m_root.filePath(QStringLiteral("cert.pem"));
    const QString key = m_root.filePath(QStringLiteral("key.pem"));
    ASSERT_EQ(
        QProcess::execute(QStringLiteral("openssl"),
                          {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                           QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                           QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-days"), QStringLiteral("1"),
                           QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate}),
        0);
    LocalServer server(m_root.path(), {certificate, key});
    ASSERT_GT(server.port(), 0);
    try {
        downloadFile(QUrl(QStringLiteral("https://127.0.0.1:%1/frame.bin").arg(server.port())));
        FAIL() << "an unverified peer was accepted";
    } catch (const DownloadError& error) {
        EXPECT_EQ(error.code(), CURLE_PEER_FAILED_VERIFICATION);
    }
}

TEST(PrivateTemporaryFolder, IsOursAndClosed) {
    const QString folder = privateTemporaryFolder();
    // Masking with 0077 checks that group and others have no permissions at all.
    EXPECT_EQ(modeOf(folder) & 0077, 0u);
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

} // namespace
