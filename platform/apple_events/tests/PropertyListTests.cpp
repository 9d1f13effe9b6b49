/*
 * Checks the property-list reader and resource bundles. XML plists parse into nested QVariant
 * values with typed scalars, and malformed documents give no value. A bundle folder built on disk
 * answers resource lookups and reads its Info.plist.
 */
#include "platform/apple_events/PropertyList.h"
#include "platform/apple_events/ResourceBundle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(PropertyList, ReadsNestedValues) {
    // The string holds an escaped ampersand, so the reader must decode XML entities.
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
  <key>Name</key><string>Cap &amp; One</string>
  <key>Count</key><integer>12</integer>
  <key>Ratio</key><real>1.5</real>
  <key>On</key><true/>
  <key>List</key><array><string>a</string><false/></array>
</dict></plist>)";
    const auto value = Platform::readPropertyList(xml);
    ASSERT_TRUE(value);
    const QVariantMap map = value->toMap();
    EXPECT_EQ(map["Name"].toString(), "Cap & One");
    // Integers come back as LongLong, not int.
    EXPECT_EQ(map["Count"].typeId(), QMetaType::LongLong);
    EXPECT_EQ(map["Count"].toLongLong(), 12);
    EXPECT_EQ(map["Ratio"].toDouble(), 1.5);
    EXPECT_EQ(map["On"].toBool(), true);
    EXPECT_EQ(map["List"].toList().size(), 2);
}

TEST(PropertyList, RejectsBrokenDocuments) {
    // These cases cover a key with no value, a root that is not a plist, an unclosed element and
    // empty input. None of them may yield a value.
    EXPECT_FALSE(Platform::readPropertyList("<plist><dict><key>a</key></dict></plist>"));
    EXPECT_FALSE(Platform::readPropertyList("<html/>"));
    EXPECT_FALSE(Platform::readPropertyList("<plist><dict><key>a</key><string>x</dict></plist>"));
    EXPECT_FALSE(Platform::readPropertyList(""));
}

TEST(ResourceBundle, FindsResourcesAndInfoDictionary) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("Some.bundle/Contents/Resources"));
    const QString root = dir.filePath("Some.bundle");
    QFile script(root + "/Contents/Resources/Actions.scpt");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.close();
    QFile info(root + "/Contents/Info.plist");
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    // The Info.plist has no XML declaration or doctype, yet it must still parse.
    info.write("<plist><dict><key>CFBundleIdentifier</key><string>x.y</string></dict></plist>");
    info.close();

    const auto bundle = Platform::ResourceBundle::open(root);
    ASSERT_TRUE(bundle);
    EXPECT_EQ(bundle->urlForResource("Actions", QString("scpt")),
              QUrl::fromLocalFile(root + "/Contents/Resources/Actions.scpt"));
    EXPECT_EQ(bundle->urlForResource("Missing", QString("scpt")), std::nullopt);
    // A name that climbs out of the resource folder with ".." finds nothing, even though the file
    // it names exists.
    EXPECT_EQ(bundle->urlForResource("../Info", QString("plist")), std::nullopt);
    EXPECT_EQ(bundle->infoDictionary()->value("CFBundleIdentifier").toString(), "x.y");
    // Opening a bundle folder that does not exist fails.
    EXPECT_FALSE(Platform::ResourceBundle::open(dir.filePath("Nothing.bundle")));
}

} // namespace
