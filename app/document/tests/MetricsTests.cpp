/*
 * Tests the metrics path: building a session point from a document's database, writing it as
 * InfluxDB line protocol, loading the server settings and token file, and sending the point over
 * HTTP. The MetricsTest fixture fills a SessionWorker's database with a known document and writes
 * an owner-only token file before each test. logSession runs the blocking send on another thread
 * while the main thread serves a LoopbackServer, which records each request and answers with one
 * fixed status. The last test starts a real influxd process and checks that every field and tag
 * sent comes back with its type and value.
 */
#include "app/document/HttpExchange.h"
#include "app/document/InfluxClient.h"
#include "app/document/InfluxLogger.h"
#include "app/document/MetricsSettings.h"
#include "app/document/ShotlistFile.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace Tessery;
using Platform::Sql::Database;

// Written to the token file by SetUp; the tests check that it reaches the Authorization header and
// that no log message contains it.
const QByteArray token =
    "kJ3x9-QwErTy_uIoP1234567890abcdefGHIJKLmnopQRSTuvwxYZ0123456789-_abcdefghijklmnop==";

// A document with two shots (one dropped), three capture files, two output patterns,
// and output files of which one capture file has two existing ones.
void fillDocument(SessionWorker& worker) {
    worker.dbQueue().write([](Database& db) {
        // Both shots count toward the expected shot_count of 2 whatever their status.
        db.execute(
            QStringLiteral("INSERT INTO shotlist (id, name, status) VALUES (1, 'One', 1), (2, 'Two', 1025)"));
        // Files 1 and 2 belong to shot 1 and file 3 has no shot, so capture_file_unassigned_count
        // is 1. Ratings 3, 3, 0 give rating_3 = 2 and rating_0 = 1. Color tags 1, 7, 0 give one
        // each of red, purple and none in the expected arrays.
        db.execute(QStringLiteral(
            "INSERT INTO captureFile (id, path, fileSize, starRating, colorTag, shotlistId) VALUES "
            "(1, 'One/1.IIQ', 5, 3, 1, 1), (2, 'One/2.IIQ', 5, 3, 7, 1), (3, 'loose.IIQ', 5, 0, 0, NULL)"));
        // A later test removes both patterns with "isOutput = 1", so they count as output patterns
        // and output_patterns is 2.
        const auto jpeg = Keelstone::MatchingPattern::create(
            QStringLiteral("JPEG"), QStringLiteral("{Filename}.jpg"), true, false, db);
        const auto tiff = Keelstone::MatchingPattern::create(
            QStringLiteral("TIFF"), QStringLiteral("{Filename}.tif"), true, false, db);
        // Only '1.jpg' and '1.tif' exist, and both belong to capture file 1. Because
        // output_file_count is expected to be 1, it counts capture files that have an existing
        // output, not output files.
        db.execute(QStringLiteral(
                       "INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) VALUES "
                       "('1.jpg', 1, 1, ?), ('1.tif', 1, 1, ?), ('2.jpg', 0, 2, ?)"),
                   {*jpeg.id, *tiff.id, *jpeg.id});
        // Saving the fetched settings means documentID and sessionPoint later read the same stored
        // row, and so the same document ID.
        Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::fetchOrDefault(db);
        settings.save(db);
    });
}

// Gives the ID in the canonical text form that the point's document_id field is compared against.
QString documentID(SessionWorker& worker) {
    return ShotlistFile::canonicalText(worker.dbQueue().read(
        [](Database& db) { return Keelstone::DocumentSettings::fetchOrDefault(db).documentID; }));
}

// Writes the file at the path readToken reads, making its folder first. The default owner-only
// bits are the ones readToken accepts; a later test shows that group or other read access is
// refused.
void writeToken(const QByteArray& contents,
                QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
    const QString path = MetricsSettings::tokenFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
    file.close();
    // Setting permissions after writing leaves the file with exactly these bits, even when an
    // earlier call left it with wider ones.
    ASSERT_TRUE(file.setPermissions(permissions));
}

// Runs logSession off the main thread while the main thread serves the test's server.
std::exception_ptr logSession(const InfluxLogger& influx, SessionWorker& worker) {
    // std::launch::async forces a separate thread, so the main thread stays free to run the
    // server's socket slots. Capturing by reference holds because this function waits for the
    // result before returning.
    auto result = std::async(std::launch::async, [&] {
        try {
            influx.logSession(worker.dbQueue(), worker.metadataScanned());
        } catch (...) {
            // Any exception becomes an exception_ptr so the test can check its type. An empty
            // pointer means success, which EXPECT_FALSE checks.
            return std::current_exception();
        }
        return std::exception_ptr();
    });
    // Polling the future with a zero wait keeps the main thread's event loop turning inside
    // waitUntil, so the loopback server can answer. The wait gives up after 120000 ms.
    EXPECT_TRUE(Testing::waitUntil(
        [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 120000));
    // If the wait timed out, get() blocks until the thread ends.
    return result.get();
}

// One HTTP/1.1 server on 127.0.0.1 that answers every request with the same status
// and keeps the requests it got.
class LoopbackServer {
public:
    // One parsed request: the request line without its line ending, the headers in arrival order,
    // and a body of Content-Length bytes.
    struct Request {
        QByteArray requestLine;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // Finds the first header whose name matches, ignoring case. It returns an empty array when
        // the header is absent, which lets tests check that a header was not sent.
        QByteArray header(const QByteArray& name) const {
            for (const auto& [key, value] : headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0) {
                    return value;
                }
            }
            return {};
        }
    };

    LoopbackServer(int status, QByteArray body)
        : m_status(status)
        , m_body(std::move(body)) {
        // Port 0 lets the system pick a free port; address() reads it back.
        EXPECT_TRUE(m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // The socket is the connection's context, so the slot is dropped when the socket
                // is destroyed.
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            }
        });
    }

    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    const std::vector<Request>& requests() const { return m_requests; }

private:
    // Data can arrive in pieces, so each socket's bytes build up in m_buffers and are parsed again
    // from the start on each read. The reply is sent only once the headers and the whole body are
    // in. For example, with the blank line at index 100 and Content-Length 20, at least 124 bytes
    // are needed.
    void serve(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            return;
        }
        Request request;
        // Splitting on '\n' and then trimming also removes each line's '\r'.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        request.requestLine = lines.first().trimmed();
        qsizetype length = 0;
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const qsizetype colon = lines[index].indexOf(':');
            const QByteArray name = lines[index].left(colon).trimmed();
            const QByteArray value = lines[index].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                // Without a Content-Length header the body length stays 0.
                length = value.toLongLong();
            }
        }
        if (buffer.size() < headerEnd + 4 + length) {
            return;
        }
        request.body = buffer.mid(headerEnd + 4, length);
        m_requests.push_back(request);
        // The buffer is dropped once its request is complete. The reply closes the connection, so
        // each socket carries at most one request.
        m_buffers.remove(socket);
        // Every reply has the same status and JSON body. "Connection: close" together with
        // disconnectFromHost keeps the client from reusing the socket.
        socket->write("HTTP/1.1 " + QByteArray::number(m_status) +
                      " Status\r\nContent-Type: application/json\r\n"
                      "Content-Length: " +
                      QByteArray::number(m_body.size()) + "\r\nConnection: close\r\n\r\n" + m_body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    int m_status;
    QByteArray m_body;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    std::vector<Request> m_requests;
};

// Members are built in declaration order: the temporary folder comes before the settings file
// inside it, and m_defaults comes before the InfluxLogger that takes it. false is the worker's
// liveFolders argument.
class MetricsTest : public ::testing::Test {
protected:
    void SetUp() override {
        fillDocument(m_worker);
        // The token is written with a trailing newline; readToken still returns it without the
        // newline, as a later test shows.
        writeToken(token + "\n");
    }

    QTemporaryDir m_folder;
    Platform::UserDefaults m_defaults{m_folder.filePath(QStringLiteral("settings.ini"))};
    InfluxLogger m_influx{m_defaults};
    SessionWorker m_worker{false};
};

// Tags are sorted by key ("a" before "z tag") and the empty tag is dropped. Fields keep the order
// they were added in. Spaces, commas and equals signs are escaped in the measurement, keys and tag
// values; string fields are quoted, with quotes and backslashes escaped; integers get the suffix
// i.
TEST(InfluxPointTest, LineProtocolQuotesStringsMarksIntegersAndEscapes) {
    InfluxPoint point(QStringLiteral("Ses sion,x"));
    point.addTag(QStringLiteral("z tag"), QStringLiteral("a,b=c d"))
        .addTag(QStringLiteral("a"), QStringLiteral("first"))
        .addTag(QStringLiteral("empty"), QString())
        .addField(QStringLiteral("text"), QStringLiteral("say \"hi\" \\ ok"))
        .addField(QStringLiteral("count"), std::int64_t(-42))
        .addField(QStringLiteral("a=b c"), std::int64_t(0));
    EXPECT_EQ(point.lineProtocol(), QByteArray("Ses\\ sion\\,x,a=first,z\\ tag=a\\,b\\=c\\ d "
                                               "text=\"say \\\"hi\\\" \\\\ ok\",count=-42i,a\\=b\\ c=0i"));
}

TEST_F(MetricsTest, ThePointCountsTheDocument) {
    const auto fields = [&](bool scanned) {
        return m_worker.dbQueue()
            .read([&](Database& db) { return InfluxLogger::sessionPoint(db, scanned); })
            .fields();
    };
    const auto withoutMetadata = fields(false);
    // Without metadata there are six fields, in this order.
    ASSERT_EQ(withoutMetadata.size(), 6u);
    const std::vector<std::pair<QString, InfluxPoint::FieldValue>> expected{
        {QStringLiteral("document_id"), documentID(m_worker)},
        {QStringLiteral("shot_count"), std::int64_t(2)},
        {QStringLiteral("capture_file_count"), std::int64_t(3)},
        {QStringLiteral("capture_file_unassigned_count"), std::int64_t(1)},
        {QStringLiteral("output_patterns"), std::int64_t(2)},
        {QStringLiteral("output_file_count"), std::int64_t(1)},
    };
    EXPECT_EQ(withoutMetadata, expected);
    const auto withMetadata = fields(true);
    // With metadata, eight color-tag counts (indexes 6 to 13, none first) and six rating counts
    // (indexes 14 to 19, ratings 0 to 5) follow the six base fields.
    ASSERT_EQ(withMetadata.size(), 6u + 8u + 6u);
    const std::int64_t colors[] = {1, 1, 0, 0, 0, 0, 0, 1};
    const char* colorNames[] = {"none", "red", "orange", "yellow", "green", "blue", "pink", "purple"};
    for (int index = 0; index < 8; ++index) {
        EXPECT_EQ(withMetadata[6 + index].first,
                  QStringLiteral("color_tag_") + QLatin1String(colorNames[index]));
        EXPECT_EQ(withMetadata[6 + index].second, InfluxPoint::FieldValue(colors[index]));
    }
    const std::int64_t ratings[] = {1, 0, 0, 2, 0, 0};
    for (int index = 0; index < 6; ++index) {
        EXPECT_EQ(withMetadata[14 + index].first, QStringLiteral("rating_%1").arg(index));
        EXPECT_EQ(withMetadata[14 + index].second, InfluxPoint::FieldValue(ratings[index]));
    }
}

TEST_F(MetricsTest, WithoutOutputPatternsThereIsNoOutputCount) {
    // With no output patterns the point has five fields ending in output_patterns = 0, so
    // output_file_count is left out.
    m_worker.dbQueue().write(
        [](Database& db) { db.execute(QStringLiteral("DELETE FROM matchingPattern WHERE isOutput = 1")); });
    const auto point =
        m_worker.dbQueue().read([](Database& db) { return InfluxLogger::sessionPoint(db, false); });
    ASSERT_EQ(point.fields().size(), 5u);
    EXPECT_EQ(point.fields().back(), (std::pair<QString, InfluxPoint::FieldValue>(
                                         QStringLiteral("output_patterns"), std::int64_t(0))));
}

TEST_F(MetricsTest, WithoutServerMetricsAreOff) {
    Platform::LogCapture log(QStringLiteral("Tessery"));
    // With no server key set, logSession returns without an exception and logs why.
    EXPECT_FALSE(logSession(m_influx, m_worker));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Metrics are off: no metrics server is set.")));
}

// The trailing slash on the server address must not double the slash before api/v2/write. The
// space and '&' in the organization are percent-encoded in the query, and the bucket falls back to
// its default.
TEST_F(MetricsTest, TheV2WriteCarriesPathQueryTokenAndPlainBody) {
    LoopbackServer server(204, {});
    m_defaults.setValue(MetricsSettings::serverKey, server.address() + QStringLiteral("/"));
    m_defaults.setValue(MetricsSettings::organizationKey, QStringLiteral("my org&x"));
    // The scanned flag reaches the point, so the body must match sessionPoint(db, true).
    m_worker.setMetadataScanned(true);
    // Captures every category, so the loop below can check that no message anywhere contains the
    // token.
    Platform::LogCapture log;
    EXPECT_FALSE(logSession(m_influx, m_worker));
    ASSERT_EQ(server.requests().size(), 1u);
    const auto& request = server.requests().front();
    EXPECT_EQ(request.requestLine,
              QByteArray("POST /api/v2/write?org=my%20org%26x&bucket=Tessery2&precision=s HTTP/1.1"));
    EXPECT_EQ(request.header("Authorization"), "Token " + token);
    // The body is sent without compression.
    EXPECT_TRUE(request.header("Content-Encoding").isEmpty());
    const QByteArray expected = m_worker.dbQueue()
                                    .read([](Database& db) { return InfluxLogger::sessionPoint(db, true); })
                                    .lineProtocol();
    EXPECT_EQ(request.body, expected);
    EXPECT_TRUE(request.body.startsWith("Session,bundle_id=photo.vantmere.Tessery,bundle_short_version="));
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Successfully logged metrics.")));
    for (const auto& entry : log.entries()) {
        EXPECT_FALSE(entry.message.contains(QString::fromLatin1(token)));
    }
}

TEST_F(MetricsTest, RefusalsAndUnreachableServersReachTheCaller) {
    {
        // A refusal raises InfluxWriteError carrying the HTTP status, with the JSON "message" as
        // its failureReason.
        LoopbackServer server(401, R"({"code":"unauthorized","message":"unauthorized access"})");
        m_defaults.setValue(MetricsSettings::serverKey, server.address());
        const auto error = logSession(m_influx, m_worker);
        ASSERT_TRUE(error);
        // An exception of any other type escapes this catch and fails the test.
        try {
            std::rethrow_exception(error);
        } catch (const InfluxWriteError& refusal) {
            EXPECT_EQ(refusal.status(), 401);
            EXPECT_EQ(refusal.failureReason(), QStringLiteral("unauthorized access"));
        }
    }
    // Binding and then closing leaves a port that nothing listens on, so the connection is refused
    // and a transport error is raised.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const quint16 port = closed.serverPort();
    closed.close();
    m_defaults.setValue(MetricsSettings::serverKey, QStringLiteral("http://127.0.0.1:%1").arg(port));
    const auto error = logSession(m_influx, m_worker);
    ASSERT_TRUE(error);
    EXPECT_THROW(std::rethrow_exception(error), HttpTransportError);
}

TEST_F(MetricsTest, PlainHttpElsewhereAndOpenTokenFilesAreRefused) {
    // Refused: plain http to a host other than loopback, a scheme other than http(s), credentials
    // in the URL, and text that is not a URL.
    for (const QString& address :
         {QStringLiteral("http://metrics.example.com"), QStringLiteral("ftp://127.0.0.1"),
          QStringLiteral("https://user:pw@metrics.example.com"), QStringLiteral("not a url")}) {
        m_defaults.setValue(MetricsSettings::serverKey, address);
        EXPECT_THROW(MetricsSettings::load(m_defaults), MetricsSettingsError) << address.toStdString();
    }
    m_defaults.setValue(MetricsSettings::serverKey, QStringLiteral("https://metrics.example.com/influx"));
    const MetricsSettings settings = MetricsSettings::load(m_defaults);
    // An https address with a path is accepted, and organization and bucket take their defaults
    // when unset.
    EXPECT_EQ(settings.organization, QStringLiteral("tess-photo"));
    EXPECT_EQ(settings.bucket, QStringLiteral("Tessery2"));
    // writeURL appends api/v2/write to the server's own path.
    EXPECT_EQ(
        InfluxClient(*settings.server, token, settings.organization, settings.bucket).writeURL().toString(),
        QStringLiteral(
            "https://metrics.example.com/influx/api/v2/write?org=tess-photo&bucket=Tessery2&precision=s"));

    EXPECT_EQ(MetricsSettings::readToken(), token);
    // A token file readable by group or others is refused.
    writeToken(token, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_THROW(MetricsSettings::readToken(), MetricsSettingsError);
    // A file with more than one line is refused.
    writeToken("two\nlines", QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_THROW(MetricsSettings::readToken(), MetricsSettingsError);
    // A missing file is refused too.
    QFile::remove(MetricsSettings::tokenFilePath());
    EXPECT_THROW(MetricsSettings::readToken(), MetricsSettingsError);
}

// influxd 1.6 on loopback ports of its own, with its folders in a temporary folder.
class InfluxServer {
public:
    InfluxServer() {
        // Each probe's socket closes when freePort returns, which leaves the port unbound for
        // influxd.
        const quint16 httpPort = freePort();
        const quint16 rpcPort = freePort();
        m_address = QStringLiteral("http://127.0.0.1:%1").arg(httpPort);
        const QString config = m_folder.filePath(QStringLiteral("influxdb.conf"));
        QFile file(config);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral(
                       "reporting-disabled = true\n"
                       "bind-address = \"127.0.0.1:%1\"\n"
                       "[meta]\n  dir = \"%2/meta\"\n"
                       "[data]\n  dir = \"%2/data\"\n  wal-dir = \"%2/wal\"\n  query-log-enabled = false\n"
                       "[http]\n  enabled = true\n  bind-address = \"127.0.0.1:%3\"\n  log-enabled = false\n"
                       "[monitor]\n  store-enabled = false\n"
                       "[continuous_queries]\n  enabled = false\n"
                       "[subscriber]\n  enabled = false\n")
                       .arg(rpcPort)
                       .arg(m_folder.path())
                       .arg(httpPort)
                       .toUtf8());
        file.close();
        // Merging stderr into stdout lets output() show everything the process printed when
        // startup fails.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("influxd"),
                        {QStringLiteral("run"), QStringLiteral("-config"), config});
        EXPECT_TRUE(m_process.waitForStarted());
        // Polls /ping until it returns 204, for up to 60 s. A transport error means "not up yet"
        // unless the process has exited, which ends the wait early. The final state check makes
        // m_ready false in that case.
        m_ready = Testing::waitUntil(
                      [&] {
                          try {
                              return exchange("GET", QStringLiteral("/ping"), {}).status == 204;
                          } catch (const HttpTransportError&) {
                              return m_process.state() != QProcess::Running;
                          }
                      },
                      60000) &&
                  m_process.state() == QProcess::Running;
    }

    // Asks the process to stop, and kills it if it has not finished within 30 s.
    ~InfluxServer() {
        m_process.terminate();
        if (!m_process.waitForFinished(30000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool isReady() const { return m_ready; }
    QByteArray output() { return m_process.readAll(); }

    // The query must already be percent-encoded; StrictMode keeps it as given.
    HttpExchange::Response exchange(const QByteArray& method, const QString& path, const QByteArray& query,
                                    const QByteArray& body = {}) const {
        HttpExchange request;
        request.method = method;
        request.url = QUrl(m_address + path);
        if (!query.isEmpty()) {
            request.url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
        }
        request.body = body;
        request.requestTimeout = std::chrono::seconds(10);
        request.resourceTimeout = std::chrono::seconds(30);
        return request.perform();
    }

    // Returns the first series of the first result, the object that holds "columns" and "values".
    QJsonObject query(const QString& statement) const {
        const auto response =
            exchange("GET", QStringLiteral("/query"), "db=Tessery2&q=" + QUrl::toPercentEncoding(statement));
        EXPECT_EQ(response.status, 200) << response.body.toStdString();
        return QJsonDocument::fromJson(response.body)
            .object()[QStringLiteral("results")]
            .toArray()
            .first()
            .toObject()[QStringLiteral("series")]
            .toArray()
            .first()
            .toObject();
    }

private:
    static quint16 freePort() {
        QTcpServer probe;
        EXPECT_TRUE(probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        return probe.serverPort();
    }

    QTemporaryDir m_folder;
    QString m_address;
    QProcess m_process;
    bool m_ready = false;
};

TEST_F(MetricsTest, InfluxDBStoresEveryFieldAndTagOfThePoint) {
    InfluxServer influx;
    ASSERT_TRUE(influx.isReady()) << influx.output().toStdString();
    // The database must exist before /write accepts points for it.
    ASSERT_EQ(influx.exchange("POST", QStringLiteral("/query"), "q=CREATE%20DATABASE%20Tessery2").status,
              200);

    m_worker.setMetadataScanned(true);
    const InfluxPoint point =
        m_worker.dbQueue().read([](Database& db) { return InfluxLogger::sessionPoint(db, true); });
    // Carries characters that need escaping in a tag value and a string field, plus a negative
    // integer, to check the escaping against a real parser.
    InfluxPoint hostile(QStringLiteral("Escapes"));
    hostile.addTag(QStringLiteral("bundle_id"), QStringLiteral("a,b=c d"))
        .addField(QStringLiteral("document_id"), QStringLiteral("quote \" and \\ backslash, comma=equals"))
        .addField(QStringLiteral("shot_count"), std::int64_t(-7));
    // Both points go in one body as two lines, through the /write endpoint with second precision.
    const auto written = influx.exchange("POST", QStringLiteral("/write"), "db=Tessery2&precision=s",
                                         point.lineProtocol() + '\n' + hostile.lineProtocol());
    ASSERT_EQ(written.status, 204) << written.body.toStdString();

    // Compares what the server stored for one measurement with what was sent. Field types come
    // from SHOW FIELD KEYS, tag keys from SHOW TAG KEYS, and values from the single row that
    // SELECT * returns, looked up by column name.
    const auto stored = [&](const InfluxPoint& sent) {
        const QJsonObject fieldKeys =
            influx.query(QStringLiteral("SHOW FIELD KEYS FROM \"%1\"").arg(sent.measurement()));
        std::map<QString, QString> types;
        for (const auto& row : fieldKeys[QStringLiteral("values")].toArray()) {
            types[row.toArray()[0].toString()] = row.toArray()[1].toString();
        }
        const QJsonObject tagKeys =
            influx.query(QStringLiteral("SHOW TAG KEYS FROM \"%1\"").arg(sent.measurement()));
        QStringList tags;
        for (const auto& row : tagKeys[QStringLiteral("values")].toArray()) {
            tags << row.toArray()[0].toString();
        }
        const QJsonObject rows = influx.query(QStringLiteral("SELECT * FROM \"%1\"").arg(sent.measurement()));
        const QJsonArray columns = rows[QStringLiteral("columns")].toArray();
        const QJsonArray values = rows[QStringLiteral("values")].toArray();
        EXPECT_EQ(values.size(), 1);
        const QJsonArray row = values.first().toArray();
        const auto value = [&](const QString& name) {
            for (qsizetype index = 0; index < columns.size(); ++index) {
                if (columns[index].toString() == name) {
                    return row[index];
                }
            }
            ADD_FAILURE() << "no column " << name.toStdString();
            return QJsonValue();
        };
        // Equal counts mean the server stored no field beyond those sent.
        ASSERT_EQ(types.size(), sent.fields().size());
        for (const auto& [name, sentValue] : sent.fields()) {
            SCOPED_TRACE(name.toStdString());
            if (const auto* integer = std::get_if<std::int64_t>(&sentValue)) {
                EXPECT_EQ(types[name], QStringLiteral("integer"));
                EXPECT_EQ(value(name).toInteger(), *integer);
            } else {
                EXPECT_EQ(types[name], QStringLiteral("string"));
                EXPECT_EQ(value(name).toString(), std::get<QString>(sentValue));
            }
        }
        QStringList sentTags;
        for (const auto& [name, sentValue] : sent.tags()) {
            sentTags << name;
            EXPECT_EQ(value(name).toString(), sentValue);
        }
        // SHOW TAG KEYS lists the keys sorted, so the sent names are sorted before the comparison.
        sentTags.sort();
        EXPECT_EQ(tags, sentTags);
    };
    stored(point);
    stored(hostile);
    EXPECT_EQ(point.tags().size(), 3u);
}

} // namespace
