#include "platform/updates/UpdateError.h"
#include "platform/updates/UpdateFeed.h"
#include "platform/updates/UpdateVersion.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Platform;

namespace {

struct VersionOrder {
    const char* older;
    const char* newer;
};

// Names the case where the test log shows its parameter.
void PrintTo(const VersionOrder& row, std::ostream* out) {
    *out << row.older;
}

class Versions : public ::testing::TestWithParam<VersionOrder> {};

TEST_P(Versions, OrderAsReleased) {
    const QString older = QString::fromLatin1(GetParam().older);
    const QString newer = QString::fromLatin1(GetParam().newer);
    EXPECT_LT(compareVersions(older, newer), 0);
    EXPECT_GT(compareVersions(newer, older), 0);
    EXPECT_EQ(compareVersions(newer, newer), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, Versions,
                         ::testing::Values(VersionOrder{"0.1.0", "0.2.0"}, VersionOrder{"1.9", "1.10"},
                                           VersionOrder{"1.2", "1.2.1"}, VersionOrder{"2.0-beta.2", "2.0"},
                                           VersionOrder{"2.0-beta.2", "2.0-beta.10"},
                                           VersionOrder{"2.0-beta", "2.0-beta.1"},
                                           VersionOrder{"2.0-alpha", "2.0-beta"},
                                           VersionOrder{"1.99.99", "2.0-rc.1"}));

TEST(Versions, MissingPartsCountAsZero) {
    EXPECT_EQ(compareVersions(QStringLiteral("1.2"), QStringLiteral("1.2.0")), 0);
    EXPECT_EQ(compareVersions(QStringLiteral(" 1.2 "), QStringLiteral("1.2")), 0);
}

QByteArray release(const char* version, const char* download, const char* date = "2026-11-30") {
    return QByteArray("<release><version>") + version + "</version><date>" + date + "</date><notes>Notes " +
           version + "</notes><download>" + download + "</download></release>";
}

TEST(UpdateFeed, ReadsReleasesAndPicksTheNewestNewer) {
    const QByteArray xml = "<?xml version=\"1.0\"?><updates>" + release("0.2.0", "https://example.org/0.2") +
                           release("0.10.0", "https://example.org/0.10") +
                           release("0.0.9", "https://example.org/old") + "</updates>";
    const auto items = parseUpdateFeed(xml);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].date, QDate(2026, 11, 30));
    EXPECT_EQ(items[0].notes, "Notes 0.2.0");
    const auto newest = newestUpdate(items, QStringLiteral("0.1.0"));
    ASSERT_TRUE(newest.has_value());
    EXPECT_EQ(newest->version, "0.10.0");
    EXPECT_EQ(newest->downloadURL, QUrl("https://example.org/0.10"));
    EXPECT_FALSE(newestUpdate(items, QStringLiteral("0.10.0")).has_value());
    EXPECT_TRUE(parseUpdateFeed("<updates/>").empty());
}

TEST(UpdateFeed, MalformedFeedsAreRefused) {
    const QByteArray cases[] = {
        "",
        "not xml at all",
        "<updates><release>",
        "<rss><channel/></rss>",
        "<updates><release><download>https://example.org</download></release></updates>",
        "<updates>" + release("1.0", "https://example.org", "yesterday") + "</updates>",
        "<updates>" + release("1.0", "http://example.org/download") + "</updates>",
        "<updates>" + release("1.0", "javascript:alert(1)") + "</updates>",
        "<updates>" + release("1.0", "") + "</updates>",
    };
    for (const QByteArray& xml : cases) {
        try {
            parseUpdateFeed(xml);
            ADD_FAILURE() << "accepted: " << xml.toStdString();
        } catch (const UpdateError& error) {
            EXPECT_EQ(error.kind(), UpdateError::Kind::malformedFeed) << xml.toStdString();
            EXPECT_FALSE(error.failureReason().isEmpty());
        }
    }
}

TEST(UpdateFeed, OnlySecureAddressesOrAllowedLoopback) {
    const struct {
        const char* url;
        bool strict;
        bool loopback;
    } cases[] = {
        {"https://updates.example.org/feed.xml", true, true},
        {"http://updates.example.org/feed.xml", false, false},
        {"http://127.0.0.1:8080/feed.xml", false, true},
        {"http://127.1.2.3/feed.xml", false, true},
        {"http://localhost/feed.xml", false, true},
        {"http://[::1]:9000/feed.xml", false, true},
        {"http://127.0.0.1.example.org/feed.xml", false, false},
        {"ftp://127.0.0.1/feed.xml", false, false},
        {"file:///etc/passwd", false, false},
        {"https://user:secret@example.org/feed.xml", false, false},
        {"https:///feed.xml", false, false},
    };
    for (const auto& row : cases) {
        const QUrl url(QString::fromLatin1(row.url));
        EXPECT_EQ(isAllowedUpdateURL(url, false), row.strict) << row.url;
        EXPECT_EQ(isAllowedUpdateURL(url, true), row.loopback) << row.url;
    }
}

} // namespace

namespace {

// A feed with its one release wrapped in `levels` elements, 150,000 of them being
// about 1 MB: a size a download takes without noticing.
QByteArray feedNested(int levels) {
    return "<updates>" + QByteArray("<n>").repeated(levels) + release("9.0", "https://example.org/9") +
           QByteArray("</n>").repeated(levels) + "</updates>";
}

} // namespace

TEST(UpdateFeedReliability, AFeedNestedTooDeeplyIsRefusedWhole) {
    EXPECT_TRUE(parseUpdateFeed(feedNested(200)).empty());
    try {
        parseUpdateFeed(feedNested(150000));
        ADD_FAILURE() << "accepted a feed nested 150,000 levels deep";
    } catch (const UpdateError& error) {
        EXPECT_EQ(error.kind(), UpdateError::Kind::malformedFeed);
        EXPECT_TRUE(error.failureReason().contains(QStringLiteral("nested more than 256 levels")));
    }
}
