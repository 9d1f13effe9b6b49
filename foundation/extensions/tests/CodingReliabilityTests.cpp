#include "foundation/extensions/Coding.h"
#include "foundation/extensions/tests/QtPrinters.h"

#include <gtest/gtest.h>

using namespace TessExtensions;

namespace {

QByteArray plist(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

QByteArray repeated(const char* text, int times) {
    return QByteArray(text).repeated(times);
}

// `levels` containers, each the only value of the one around it; the innermost holds `core`.
QByteArray nestedArrays(int levels, const QByteArray& core = "<integer>1</integer>") {
    return plist(repeated("<array>", levels) + core + repeated("</array>", levels));
}

QByteArray nestedDicts(int levels) {
    return plist(repeated("<dict><key>k</key>", levels) + "<true/>" + repeated("</dict>", levels));
}

QByteArray nestedJsonArrays(int levels) {
    return repeated("[", levels) + "1" + repeated("]", levels);
}

QByteArray nestedJsonObjects(int levels) {
    return repeated("{\"k\":", levels) + "1" + repeated("}", levels);
}

// How many containers a decoded tree nests, walked without recursion.
int depthOf(QVariant tree) {
    int depth = 0;
    while (true) {
        const int type = tree.metaType().id();
        if (type == QMetaType::QVariantList) {
            tree = tree.toList().value(0);
        } else if (type == QMetaType::QVariantMap) {
            tree = tree.toMap().first();
        } else {
            return depth;
        }
        ++depth;
    }
}

struct HostileRow {
    const char* name;
    QByteArray data;
    bool json;
};

void PrintTo(const HostileRow& row, std::ostream* out) {
    *out << row.name;
}

// Files from outside (settings files, presets) are decoded on a thread of the default stack size;
// before the depth was bounded, the first two rows overflowed it.
class CodingReliability : public ::testing::TestWithParam<HostileRow> {};

TEST_P(CodingReliability, ADeeplyNestedInputIsRefusedWithAClearError) {
    const HostileRow& row = GetParam();
    try {
        if (row.json) {
            JsonDecoder().decodeTree(row.data);
        } else {
            PropertyListDecoder().decodeTree(row.data);
        }
        FAIL() << "decoded";
    } catch (const DecodingError& error) {
        if (!row.json) {
            EXPECT_TRUE(error.description().contains(QStringLiteral("nested more than 256 levels deep")))
                << error.description().toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, CodingReliability,
    ::testing::Values(HostileRow{"plistArrays", nestedArrays(300'000), false},
                      HostileRow{"plistDicts", nestedDicts(200'000), false},
                      HostileRow{"plistJustBeyondTheLimit", nestedArrays(257), false},
                      // The dict holds an array beyond the limit after a harmless first entry.
                      HostileRow{"plistMixed",
                                 plist("<dict><key>a</key><string>x</string><key>b</key>" +
                                       repeated("<array><dict><key>k</key>", 130) + "<false/>" +
                                       repeated("</dict></array>", 130) + "</dict>"),
                                 false},
                      HostileRow{"jsonArrays", nestedJsonArrays(300'000), true},
                      HostileRow{"jsonObjects", nestedJsonObjects(200'000), true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CodingNestingReliability, ValuesNestedUpToTheLimitStillDecode) {
    EXPECT_EQ(depthOf(PropertyListDecoder().decodeTree(nestedArrays(256))), 256);
    EXPECT_EQ(depthOf(PropertyListDecoder().decodeTree(nestedDicts(256))), 256);
    // A long flat list is not deep.
    const QVariant flat =
        PropertyListDecoder().decodeTree(plist("<array>" + repeated("<array/>", 100'000) + "</array>"));
    EXPECT_EQ(flat.toList().size(), 100'000);
    // What the encoder writes at the limit reads back.
    QVariant tree = QStringLiteral("core");
    for (int level = 0; level < 256; ++level) {
        tree = level % 2 ? QVariant(QVariantList{tree}) : QVariant(QVariantMap{{QStringLiteral("k"), tree}});
    }
    EXPECT_EQ(PropertyListDecoder().decodeTree(PropertyListEncoder().encodeTree(tree)), tree);
}

} // namespace
