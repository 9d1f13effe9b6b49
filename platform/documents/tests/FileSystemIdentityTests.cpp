#include "platform/documents/FileSystemIdentity.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using Platform::FileSystemIdentity;

// Two disks are told apart by the strongest mark both carry: the volume's UUID, then
// the file-system id, then the device number (which a disk plugged in again may change).
struct Marks {
    const char* name;
    FileSystemIdentity counted;
    FileSystemIdentity there;
    bool same;
};

void PrintTo(const Marks& marks, std::ostream* out) {
    *out << marks.name;
}

class FileSystemIdentityTest : public ::testing::TestWithParam<Marks> {};

TEST_P(FileSystemIdentityTest, TellsDisksApartByTheStrongestMarkBothCarry) {
    EXPECT_EQ(GetParam().counted.sameAs(GetParam().there), GetParam().same);
    EXPECT_EQ(GetParam().there.sameAs(GetParam().counted), GetParam().same);
    // Kept with the document as text, and read back as it was.
    EXPECT_EQ(FileSystemIdentity::fromText(GetParam().counted.text()), GetParam().counted);
}

INSTANTIATE_TEST_SUITE_P(
    Disks, FileSystemIdentityTest,
    ::testing::Values(
        Marks{"SameUUIDOtherDevice", {QStringLiteral("A1"), 7, 2049}, {QStringLiteral("A1"), 7, 2065}, true},
        Marks{"OtherUUIDSameFsid", {QStringLiteral("A1"), 7, 2049}, {QStringLiteral("B2"), 7, 2049}, false},
        Marks{"NoUUIDSameFsidOtherDevice", {{}, 7, 2049}, {{}, 7, 2065}, true},
        Marks{"NoUUIDOtherFsid", {{}, 7, 2049}, {QStringLiteral("B2"), 8, 2049}, false},
        Marks{"OnlyDevices", {{}, 0, 2049}, {{}, 0, 2049}, true},
        Marks{"OnlyOtherDevices", {{}, 0, 2049}, {{}, 9, 2065}, false}),
    [](const ::testing::TestParamInfo<Marks>& info) { return std::string(info.param.name); });

TEST(FileSystemIdentity, AFolderIsOnTheDiskOfItsParentAndNothingIsOnNone) {
    QTemporaryDir folder;
    const auto parent = FileSystemIdentity::of(folder.path());
    const auto child = FileSystemIdentity::of(folder.filePath(QStringLiteral(".")));
    ASSERT_TRUE(parent && child);
    EXPECT_TRUE(parent->sameAs(*child));
    EXPECT_FALSE(FileSystemIdentity::of(folder.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(FileSystemIdentity::fromText(QStringLiteral("not kept by us")));
}

// A disk is named by what the user knows of it; one known by nothing is not named at
// all rather than by a phrase that says nothing.
TEST(FileSystemIdentity, IsNamedInASentenceByWhatTheUserKnowsOfIt) {
    const struct {
        FileSystemIdentity disk;
        QString named;
    } cases[] = {
        {{QStringLiteral("A1"), 7, 2049, QStringLiteral("CARD"), QStringLiteral("/media/card")},
         QStringLiteral(", “CARD”")},
        {{QStringLiteral("A1"), 7, 2049, {}, QStringLiteral("/media/card")},
         QStringLiteral(", the one mounted at “/media/card”")},
        {{{}, 7, 2049, {}, QStringLiteral("/")}, QStringLiteral(", the one mounted at “/”")},
        {{QStringLiteral("A1"), 7, 2049, {}, {}}, QStringLiteral(", the one with the ID A1")},
        {{{}, 7, 2049, {}, {}}, QString()},
    };
    for (const auto& known : cases) {
        EXPECT_EQ(FileSystemIdentity::named(known.disk), known.named);
    }
    EXPECT_EQ(FileSystemIdentity::named(std::nullopt), QString());
}

} // namespace
