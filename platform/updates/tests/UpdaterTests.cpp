#include "platform/log/LogCapture.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/updates/Updater.h"
#include "platform/updates/tests/FeedServer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Platform;
using Platform::Testing::FeedServer;

namespace {

// Records what the user would have been shown.
struct RecordingDriver : UpdaterUserDriver {
    QStringList* shown;
    // Each error's reason and what to do.
    QStringList* told;
    RecordingDriver(QStringList* log, QStringList* reasons)
        : shown(log)
        , told(reasons) {}
    void showUpdateFound(const UpdateItem& update, const QString& current) override {
        *shown << QStringLiteral("found %1 over %2: %3").arg(update.version, current, update.notes);
    }
    void showUpdateNotFound(const QString& current) override {
        *shown << QStringLiteral("none over %1").arg(current);
    }
    void showUpdaterError(const UpdateError& error) override {
        *shown << QStringLiteral("error ") + error.description();
        *told << error.failureReason() << error.recoverySuggestion();
    }
    void showCheckInProgress() override { *shown << QStringLiteral("in progress"); }
};

struct FixedDelegate : UpdaterDelegate {
    std::optional<QString> address;
    std::optional<QString> feedURLString(Updater&) override { return address; }
};

class UpdaterCheck : public ::testing::Test {
protected:
    UpdaterCheck()
        : defaults(folder.filePath(QStringLiteral("settings.ini"))) {
        defaults.setValue(Updater::Keys::allowLoopbackHTTP, true);
    }

    std::unique_ptr<Updater> makeUpdater(const QString& feedPath) {
        Updater::Bundle bundle{QStringLiteral("photo.vantmere.Tessery"), QStringLiteral("0.1.0"),
                               QVariantMap{{Updater::feedURLKey, server.url(feedPath).toString()}}};
        auto updater = std::make_unique<Updater>(defaults, bundle);
        updater->setUserDriver(std::make_unique<RecordingDriver>(&shown, &told));
        return updater;
    }
    // Runs one check and waits for its outcome.
    void runCheck(Updater& updater, bool userInitiated) {
        if (userInitiated) {
            updater.checkForUpdates();
        } else {
            updater.checkForUpdatesInBackground();
        }
        ASSERT_TRUE(::Testing::waitUntil([&] { return !updater.isChecking(); }, 20000));
    }

    QTemporaryDir folder;
    UserDefaults defaults;
    FeedServer server;
    QStringList shown;
    QStringList told;
};

TEST_F(UpdaterCheck, OutcomesOfAChecksAreShownAndTheDateWritten) {
    ASSERT_TRUE(server.isRunning());
    server.put(QStringLiteral("new.xml"), FeedServer::feed({{"0.2.0", "https://example.org/0.2"}}));
    server.put(QStringLiteral("same.xml"), FeedServer::feed({{"0.1.0", "https://example.org/0.1"}}));
    server.put(QStringLiteral("broken.xml"), "<updates><release>");
    const struct {
        const char* feed;
        bool userInitiated;
        QStringList shown;
    } cases[] = {
        {"new.xml", true, {"found 0.2.0 over 0.1.0: Faster indexing."}},
        {"new.xml", false, {"found 0.2.0 over 0.1.0: Faster indexing."}},
        {"same.xml", true, {"none over 0.1.0"}},
        {"same.xml", false, {}},
        {"broken.xml", true, {"error The update information could not be read."}},
        {"broken.xml", false, {}},
        {"missing.xml", true, {"error The update server could not be reached."}},
        {"missing.xml", false, {}},
    };
    for (const auto& row : cases) {
        shown.clear();
        defaults.remove(Updater::Keys::lastCheck);
        const auto updater = makeUpdater(QString::fromLatin1(row.feed));
        EXPECT_FALSE(updater->lastUpdateCheckDate().has_value());
        QSignalSpy dated(updater.get(), &Updater::lastUpdateCheckDateChanged);
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        runCheck(*updater, row.userInitiated);
        EXPECT_EQ(shown, row.shown) << row.feed << " user: " << row.userInitiated;
        ASSERT_TRUE(updater->lastUpdateCheckDate().has_value());
        EXPECT_GE(*updater->lastUpdateCheckDate(), before);
        EXPECT_GE(dated.count(), 1);
    }
}

TEST_F(UpdaterCheck, HttpStatusIsReported) {
    const auto updater = makeUpdater(QStringLiteral("nothing-here.xml"));
    QSignalSpy failed(updater.get(), &Updater::checkFailed);
    runCheck(*updater, true);
    ASSERT_EQ(failed.count(), 1);
    EXPECT_TRUE(failed.front().front().toString().contains(QStringLiteral("404")));
}

TEST_F(UpdaterCheck, PlainHttpIsRefusedUnlessTheTestSettingAllowsIt) {
    server.put(QStringLiteral("new.xml"), FeedServer::feed({{"0.2.0", "https://example.org/0.2"}}));
    defaults.setValue(Updater::Keys::allowLoopbackHTTP, false);
    const auto updater = makeUpdater(QStringLiteral("new.xml"));
    runCheck(*updater, true);
    EXPECT_EQ(shown, QStringList{"error The update feed address is not valid."});

    // The delegate's address wins over the bundle's, and is held to the same rule.
    FixedDelegate delegate;
    delegate.address = QStringLiteral("http://updates.example.org/feed.xml");
    updater->setDelegate(&delegate);
    defaults.setValue(Updater::Keys::allowLoopbackHTTP, true);
    shown.clear();
    runCheck(*updater, true);
    EXPECT_EQ(shown, QStringList{"error The update feed address is not valid."});
    delegate.address = server.url(QStringLiteral("new.xml")).toString();
    shown.clear();
    runCheck(*updater, true);
    EXPECT_EQ(shown, QStringList{"found 0.2.0 over 0.1.0: Faster indexing."});
}

TEST_F(UpdaterCheck, SettingsAreStoredWithChangeSignals) {
    const auto updater = makeUpdater(QStringLiteral("feed.xml"));
    EXPECT_FALSE(updater->automaticallyChecksForUpdates());
    EXPECT_EQ(updater->updateCheckInterval(), Updater::defaultCheckInterval);
    QSignalSpy checks(updater.get(), &Updater::automaticallyChecksForUpdatesChanged);
    QSignalSpy interval(updater.get(), &Updater::updateCheckIntervalChanged);
    QSignalSpy downloads(updater.get(), &Updater::automaticallyDownloadsUpdatesChanged);
    QSignalSpy profile(updater.get(), &Updater::sendsSystemProfileChanged);
    updater->setAutomaticallyChecksForUpdates(true);
    updater->setAutomaticallyChecksForUpdates(true);
    updater->setUpdateCheckInterval(604800);
    updater->setAutomaticallyDownloadsUpdates(true);
    updater->setSendsSystemProfile(true);
    EXPECT_EQ((std::vector<int>{int(checks.count()), int(interval.count()), int(downloads.count()),
                                int(profile.count())}),
              (std::vector<int>{1, 1, 1, 1}));
    // Another updater on the same settings reads them back.
    const auto other = makeUpdater(QStringLiteral("feed.xml"));
    EXPECT_TRUE(other->automaticallyChecksForUpdates());
    EXPECT_EQ(other->updateCheckInterval(), 604800);
    EXPECT_TRUE(other->automaticallyDownloadsUpdates());
    // The profile goes with the feed's address as query items.
    EXPECT_TRUE(other->feedURL()->query().contains(QStringLiteral("appVersion=0.1.0")));
}

TEST_F(UpdaterCheck, AutomaticChecksRunByTheInterval) {
    server.put(QStringLiteral("new.xml"), FeedServer::feed({{"0.2.0", "https://example.org/0.2"}}));
    const auto updater = makeUpdater(QStringLiteral("new.xml"));
    updater->start();
    EXPECT_FALSE(updater->nextScheduledCheck().has_value());

    // Last checked an hour ago with a daily interval: due in 23 hours.
    const QDateTime lastCheck = QDateTime::currentDateTimeUtc().addSecs(-3600);
    defaults.setValue(Updater::Keys::lastCheck, lastCheck.toString(Qt::ISODateWithMs));
    updater->setAutomaticallyChecksForUpdates(true);
    EXPECT_EQ(updater->nextScheduledCheck(), lastCheck.addSecs(86400));
    updater->setUpdateCheckInterval(3600);
    EXPECT_EQ(updater->nextScheduledCheck(), lastCheck.addSecs(3600));
    // Never more often than hourly.
    updater->setUpdateCheckInterval(5);
    EXPECT_EQ(updater->nextScheduledCheck(), lastCheck.addSecs(3600));

    // A check that is due runs by itself and moves the schedule on.
    defaults.setValue(Updater::Keys::lastCheck,
                      QDateTime::currentDateTimeUtc().addDays(-2).toString(Qt::ISODateWithMs));
    QSignalSpy found(updater.get(), &Updater::updateFound);
    ASSERT_TRUE(found.wait(20000));
    EXPECT_FALSE(found.front().at(1).toBool());
    EXPECT_GT(*updater->nextScheduledCheck(), QDateTime::currentDateTimeUtc().addSecs(3500));
    updater->setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(updater->nextScheduledCheck().has_value());
}

// A port on loopback that nobody listens on.
int closedPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// Whether `text` holds any of the network library's own words for a failure.
bool holdsLibraryWords(const QString& text) {
    for (int code = 1; code < CURL_LAST; ++code) {
        const QString words = QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(code)));
        if (!words.isEmpty() && text.contains(words, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// A feed that cannot be fetched is told in plain words with what to do; the network
// library's own words ("Couldn't connect to server") are the log's.
TEST_F(UpdaterCheck, AFeedThatCannotBeFetchedIsToldInPlainWordsAndLoggedInTheLibrarys) {
    ASSERT_TRUE(server.isRunning());
    server.put(QStringLiteral("new.xml"), FeedServer::feed({{"0.2.0", "https://example.org/0.2"}}));
    const int port = closedPort();
    ASSERT_NE(port, 0);
    QUrl secure = server.url(QStringLiteral("new.xml"));
    secure.setScheme(QStringLiteral("https"));
    const struct {
        const char* name;
        QString address;
    } cases[] = {
        {"nobody listens", QStringLiteral("http://127.0.0.1:%1/new.xml").arg(port)},
        // A server that speaks no TLS.
        {"no secure connection", secure.toString()},
    };
    FixedDelegate delegate;
    const auto updater = makeUpdater(QStringLiteral("new.xml"));
    updater->setDelegate(&delegate);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        delegate.address = row.address;
        shown.clear();
        told.clear();
        const LogCapture log;
        runCheck(*updater, true);
        EXPECT_EQ(shown, QStringList{"error The update server could not be reached."});
        ASSERT_EQ(told.size(), 2);
        for (const QString& words : told) {
            EXPECT_TRUE(words.endsWith(u'.')) << words.toStdString();
            EXPECT_FALSE(holdsLibraryWords(words)) << words.toStdString();
        }
        const QStringList failed = log.messages().filter(QStringLiteral("Update check failed"));
        ASSERT_EQ(failed.size(), 1);
        EXPECT_TRUE(holdsLibraryWords(failed.front())) << failed.front().toStdString();
    }
}

// Feeds from outside that must not reach the user or the log as they stand.
class UpdaterCheckReliability : public UpdaterCheck {};

TEST_F(UpdaterCheckReliability, AReleaseDateThatIsNoDateStaysOutOfTheErrorAndTheLog) {
    // Half a megabyte of terminal escapes where the date belongs.
    QByteArray date = "\x1b]0;owned\x07\x1b[2J";
    while (date.size() < 500 * 1024) {
        date += "\x1b[31mX";
    }
    server.put(QStringLiteral("date.xml"), "<updates><release><version>0.2.0</version><date>" + date +
                                               "</date><download>https://example.org/0.2</download>"
                                               "</release></updates>");
    const auto updater = makeUpdater(QStringLiteral("date.xml"));
    QSignalSpy failed(updater.get(), &Updater::checkFailed);
    const LogCapture log;
    runCheck(*updater, true);
    EXPECT_EQ(shown, QStringList{"error The update information could not be read."});
    ASSERT_EQ(failed.count(), 1);
    const QString reported = failed.front().front().toString();
    EXPECT_TRUE(reported.contains(QStringLiteral("The release date of version 0.2.0 is not a date.")))
        << reported.left(200).toStdString();
    QStringList texts = log.messages();
    texts << reported;
    for (const QString& text : texts) {
        EXPECT_LT(text.size(), 1000);
        EXPECT_FALSE(text.contains(u'\x1b')) << text.left(200).toStdString();
    }
}

} // namespace
