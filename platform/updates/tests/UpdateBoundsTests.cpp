#include "platform/updates/UpdateError.h"
#include "platform/updates/UpdateFeed.h"
#include "platform/updates/UpdateVersion.h"
#include "platform/updates/Updater.h"

#include <QTemporaryDir>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace Platform;

namespace {

TEST(UpdateBounds, VersionsOfAnyLengthCompareWithoutOverflow) {
    const struct {
        const char* older;
        const char* newer;
    } cases[] = {
        // Beyond 64 bits: by value, not as text.
        {"1.99999999999999999999", "1.100000000000000000000"},
        {"9223372036854775807", "9223372036854775808"},
        {"1.0-beta.99999999999999999999", "1.0-beta.100000000000000000000"},
        {"1.0-007", "1.0-8"},
        // A part that is no number compares as text, whatever it looks like.
        {"1.0--9223372036854775808", "1.0-1"},
        {"1.0-+1", "1.0-1"},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(std::string(example.older) + " < " + example.newer);
        const QString older = QString::fromLatin1(example.older);
        const QString newer = QString::fromLatin1(example.newer);
        EXPECT_LT(compareVersions(older, newer), 0);
        EXPECT_GT(compareVersions(newer, older), 0);
        EXPECT_EQ(compareVersions(older, older), 0);
    }
    EXPECT_EQ(compareVersions(QStringLiteral("1.00000000000000000000001"), QStringLiteral("1.1")), 0);
}

TEST(UpdateBounds, AFeedOffersOnlyPlainVersionNumbers) {
    const QString longest(64, u'1');
    const struct {
        QString version;
        bool accepted;
    } cases[] = {
        {"1.2.0", true},           {"2.0-beta.3", true},    {"10.0-RC1", true},
        {longest, true},           {longest + u'1', false}, {"<a href=\"file:///etc/passwd\">9.9</a>", false},
        {"9.9 <b>now</b>", false}, {"1.0_1", false},        {"1.0+build", false},
        {"1.0\u00A0rc", false},    {"\u0661.0", false},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.version.toStdString());
        EXPECT_EQ(isAcceptedVersion(example.version), example.accepted);
        QByteArray feed = "<updates><release><version></version><download>https://example.org/1</download>"
                          "</release></updates>";
        QString escaped = example.version.toHtmlEscaped();
        feed.replace("<version></version>", "<version>" + escaped.toUtf8() + "</version>");
        if (example.accepted) {
            ASSERT_EQ(parseUpdateFeed(feed).size(), 1u);
            EXPECT_EQ(parseUpdateFeed(feed).front().version, example.version);
        } else {
            EXPECT_THROW(parseUpdateFeed(feed), UpdateError);
        }
    }
    // The download page stays HTTPS only.
    for (const char* address : {"http://example.org/1", "javascript:alert(1)", "file:///etc/passwd",
                                "ftp://example.org/1", "data:text/html,x"}) {
        SCOPED_TRACE(address);
        const QByteArray feed = QByteArray("<updates><release><version>9.9</version><download>") + address +
                                "</download></release></updates>";
        EXPECT_THROW(parseUpdateFeed(feed), UpdateError);
    }
}

TEST(UpdateBounds, AnyStoredCheckIntervalSchedulesWithinAYear) {
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("settings.ini")));
    Updater updater(defaults, Updater::Bundle{QStringLiteral("photo.vantmere.Tessery"),
                                              QStringLiteral("0.1.0"), QVariantMap{}});
    updater.setAutomaticallyChecksForUpdates(true);
    updater.start();
    const QDateTime last = QDateTime::currentDateTimeUtc().addSecs(-60);
    defaults.setValue(Updater::Keys::lastCheck, last.toString(Qt::ISODateWithMs));
    // Whatever the settings file holds, the interval read is finite and at most a year;
    // what reads as a number is bounded, the rest falls back to the default.
    const struct {
        QVariant stored;
        std::optional<double> read;
    } cases[] = {
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {QStringLiteral("inf"), std::nullopt},
        {QStringLiteral("nan"), std::nullopt},
        {-std::numeric_limits<double>::infinity(), Updater::defaultCheckInterval},
        {1e300, Updater::maximumCheckInterval},
        {QStringLiteral("1e300"), Updater::maximumCheckInterval},
        {-5.0, Updater::defaultCheckInterval},
        {604800.0, 604800.0},
        {5.0, 5.0},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.stored.toString().toStdString());
        defaults.setValue(Updater::Keys::checkInterval, example.stored);
        const double interval = updater.updateCheckInterval();
        EXPECT_TRUE(std::isfinite(interval) && interval > 0 && interval <= Updater::maximumCheckInterval)
            << interval;
        if (example.read) {
            EXPECT_EQ(interval, *example.read);
        }
        const std::optional<QDateTime> next = updater.nextScheduledCheck();
        ASSERT_TRUE(next.has_value());
        EXPECT_GE(*next, last.addSecs(qint64(Updater::minimumCheckInterval)));
        EXPECT_LE(*next, last.addSecs(qint64(Updater::maximumCheckInterval)));
    }
}

} // namespace
