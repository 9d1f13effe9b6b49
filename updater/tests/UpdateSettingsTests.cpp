/*
 * Tests the settings around the updater: how TessUpdaterDelegate registers the beta default from
 * the bundle's update channel, how it rewrites the feed address to a beta feed only while beta
 * releases are included, how TessIncludeBetas follows that key, the table of update frequencies,
 * and a full check against a local FeedServer. Each fixture test gets its own settings file in a
 * temporary folder, so stored values do not carry over between tests.
 */
#include "platform/log/LogCapture.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/updates/tests/FeedServer.h"
#include "updater/IncludeBetaReleases.h"
#include "updater/TessIncludeBetas.h"
#include "updater/TessUpdaterDelegate.h"
#include "updater/UpdateFrequency.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Tessery;
using Platform::Updater;

namespace {

const QString bundleID = QStringLiteral("photo.vantmere.Tessery");

// Keeps the identifier and version fixed, so only the info dictionary varies between cases.
Updater::Bundle bundleWith(QVariantMap info) {
    return {bundleID, QStringLiteral("0.1.0"), std::move(info)};
}

class UpdateSettings : public ::testing::Test {
protected:
    QTemporaryDir folder;
    Platform::UserDefaults defaults{folder.filePath(QStringLiteral("settings.ini"))};
};

// Only the exact string "betas" registers true; a different case, the singular or a trailing space
// registers false; a non-string channel or no channel registers nothing and logs nothing. With
// nothing registered, includeBetaReleases falls back to false.
TEST_F(UpdateSettings, TheChannelRegistersTheBetaDefault) {
    const struct {
        QVariant channel;
        std::optional<bool> registered;
        const char* logged;
    } cases[] = {
        {QStringLiteral("betas"), true, "Registering TessIncludeBetas as true"},
        {QStringLiteral("Betas"), false, "Registering TessIncludeBetas as false"},
        {QStringLiteral("beta"), false, "Registering TessIncludeBetas as false"},
        {QStringLiteral("betas "), false, "Registering TessIncludeBetas as false"},
        {QVariant(7), std::nullopt, nullptr},
        {QVariant(), std::nullopt, nullptr},
    };
    for (const auto& row : cases) {
        // A new UserDefaults object for each row; the rows expecting nullopt show that a default
        // registered by an earlier row is not seen here.
        Platform::UserDefaults fresh(folder.filePath(QStringLiteral("fresh.ini")));
        QVariantMap info{{Updater::feedURLKey, QStringLiteral("https://example.org/feed.xml")}};
        if (row.channel.isValid()) {
            info.insert(Updater::updateChannelKey, row.channel);
        }
        // Collects what is logged while the delegate is constructed; each row expects exactly one
        // message or none.
        Platform::LogCapture log;
        const TessUpdaterDelegate delegate(bundleWith(info), fresh);
        const QVariant registered = fresh.registeredDefaults().value(includeBetasKey);
        EXPECT_EQ(registered.isValid() ? std::optional<bool>(registered.toBool()) : std::nullopt,
                  row.registered);
        EXPECT_EQ(log.messages(), row.logged ? QStringList{QString::fromLatin1(row.logged)} : QStringList{});
        EXPECT_EQ(includeBetaReleases(fresh), row.registered.value_or(false));
    }
}

// A stored false outweighs the true that the "betas" channel registers, and with betas off the
// delegate offers no feed address.
TEST_F(UpdateSettings, TheUsersChoiceWinsOverTheChannel) {
    setIncludeBetaReleases(defaults, false);
    const TessUpdaterDelegate delegate(
        bundleWith({{Updater::updateChannelKey, QStringLiteral("betas")},
                    {Updater::feedURLKey,
                     QStringLiteral("https://u.example/photo.vantmere.Tessery/releases/f.xml")}}),
        defaults);
    EXPECT_FALSE(includeBetaReleases(defaults));
    EXPECT_FALSE(delegate.feedURLString().has_value());
}

// With betas on, each "<identifier>/releases" segment for this bundle's identifier becomes
// "<identifier>/betas", matched case-sensitively; an address without that segment, or with another
// identifier, comes back unchanged. The last row has the segment twice and both copies are
// rewritten.
TEST_F(UpdateSettings, BetaFeedRewrite) {
    const struct {
        QString feed;
        std::optional<QString> beta;
    } cases[] = {
        {"https://u.example/photo.vantmere.Tessery/releases/feed.xml",
         "https://u.example/photo.vantmere.Tessery/betas/feed.xml"},
        {"https://u.example/feed.xml", "https://u.example/feed.xml"},
        {"https://u.example/photo.vantmere.Other/releases/feed.xml",
         "https://u.example/photo.vantmere.Other/releases/feed.xml"},
        {"https://u.example/photo.vantmere.Tessery/Releases/feed.xml",
         "https://u.example/photo.vantmere.Tessery/Releases/feed.xml"},
        {"https://u.example/photo.vantmere.Tessery/releases/x/photo.vantmere.Tessery/releases/feed.xml",
         "https://u.example/photo.vantmere.Tessery/betas/x/photo.vantmere.Tessery/betas/feed.xml"},
    };
    for (const auto& row : cases) {
        const TessUpdaterDelegate delegate(bundleWith({{Updater::feedURLKey, row.feed}}), defaults);
        // Whatever the feed, turning betas off means the delegate gives no address.
        setIncludeBetaReleases(defaults, false);
        EXPECT_FALSE(delegate.feedURLString().has_value());
        setIncludeBetaReleases(defaults, true);
        EXPECT_EQ(delegate.feedURLString(), row.beta) << row.feed.toStdString();
    }
    // Without a bundle identifier, dictionary or feed key there is no address.
    for (const Updater::Bundle& bundle :
         {Updater::Bundle{std::nullopt, {}, QVariantMap{{Updater::feedURLKey, QStringLiteral("https://a/")}}},
          Updater::Bundle{bundleID, {}, std::nullopt}, Updater::Bundle{bundleID, {}, QVariantMap{{"x", 1}}},
          Updater::Bundle{bundleID, {}, QVariantMap{{Updater::feedURLKey, 5}}}}) {
        EXPECT_FALSE(TessUpdaterDelegate(bundle, defaults).feedURLString().has_value());
    }
}

// TessIncludeBetas reads and writes the same key that the delegate consults: setValue(true) emits
// changed once and switches the delegate to the beta feed, and a write made directly through
// setIncludeBetaReleases is seen by value().
TEST_F(UpdateSettings, TheObservedBetaSettingFollowsTheKey) {
    const TessUpdaterDelegate delegate(
        bundleWith({{Updater::feedURLKey,
                     QStringLiteral("https://u.example/photo.vantmere.Tessery/releases/f.xml")}}),
        defaults);
    TessIncludeBetas betas(defaults);
    QSignalSpy changed(&betas, &TessIncludeBetas::changed);
    EXPECT_FALSE(betas.value());
    betas.setValue(true);
    EXPECT_TRUE(betas.value());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(delegate.feedURLString(), "https://u.example/photo.vantmere.Tessery/betas/f.xml");
    setIncludeBetaReleases(defaults, false);
    EXPECT_FALSE(betas.value());
}

// The three frequencies come in the order hourly, daily, weekly and map to 3600, 86400 and 604800
// seconds in both directions; any other value, including 7200, zero, a fraction and a negative,
// maps to no frequency.
TEST(UpdateFrequencies, SecondsTable) {
    const std::vector<std::pair<UpdateFrequency, double>> table{
        {UpdateFrequency::hourly, 3600}, {UpdateFrequency::daily, 86400}, {UpdateFrequency::weekly, 604800}};
    ASSERT_EQ(allUpdateFrequencies.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(allUpdateFrequencies[i], table[i].first);
        EXPECT_EQ(seconds(table[i].first), table[i].second);
        EXPECT_EQ(updateFrequency(table[i].second), table[i].first);
    }
    for (const double other : {7200.0, 0.0, 3600.5, -3600.0}) {
        EXPECT_FALSE(updateFrequency(other).has_value()) << other;
    }
}

// The releases feed offers 0.2.0 and the betas feed 0.3.0-beta.1. With betas on, the updater takes
// the beta address from the delegate and finds the beta; with betas off, the delegate gives no
// address, the bundle's feed is read and 0.2.0 is found.
TEST_F(UpdateSettings, TheUpdaterReadsTheBetaFeedFromTheDelegate) {
    Platform::Testing::FeedServer server;
    ASSERT_TRUE(server.isRunning());
    server.put(bundleID + QStringLiteral("/releases/feed.xml"),
               Platform::Testing::FeedServer::feed({{"0.2.0", "https://example.org/0.2"}}));
    server.put(bundleID + QStringLiteral("/betas/feed.xml"),
               Platform::Testing::FeedServer::feed({{"0.3.0-beta.1", "https://example.org/0.3b1"}}));
    defaults.setValue(Updater::Keys::allowLoopbackHTTP, true);
    const auto bundle = bundleWith(
        {{Updater::feedURLKey, server.url(bundleID + QStringLiteral("/releases/feed.xml")).toString()},
         {Updater::updateChannelKey, QStringLiteral("betas")}});
    Updater updater(defaults, bundle);
    TessUpdaterDelegate delegate(bundle, defaults);
    // Links the updater to the delegate whose feedURLString supplies the beta address.
    updater.setDelegate(&delegate);
    QStringList found;
    QObject::connect(&updater, &Updater::updateFound,
                     [&](const Platform::UpdateItem& item, bool) { found << item.version; });
    for (const bool betas : {true, false}) {
        setIncludeBetaReleases(defaults, betas);
        updater.checkForUpdates();
        // Each check is waited out before the setting changes and the next one starts, so the two
        // results arrive in order.
        ASSERT_TRUE(::Testing::waitUntil([&] { return !updater.isChecking(); }, 20000));
    }
    EXPECT_EQ(found, (QStringList{"0.3.0-beta.1", "0.2.0"}));
}

} // namespace
