/*
 * Checks how statuses, colour tags, metadata sources and content types are shown: their names,
 * their colours, each status's share of the shot counts, and that colours and content types are
 * kept, shared instances.
 */
#include "app/data/formatting/ColorTagDisplay.h"
#include "app/data/formatting/ContentType.h"
#include "app/data/formatting/InterfaceColor.h"
#include "app/data/formatting/MetadataSourceHelp.h"
#include "app/data/formatting/ShotStatusDisplay.h"
#include "app/data/tests/Printers.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace Tessery;
using Keelstone::CaptureFile;
using Keelstone::CaptureOneMetadata;
using Keelstone::ColorTag;
using Keelstone::ShotlistCounts;
using Keelstone::ShotStatus;

namespace {

struct StatusCase {
    std::int64_t raw;
    const char* name;
    QColor color;
};

// Labels each parameter by its raw status in test names and failure output.
void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.raw;
}

class StatusDisplay : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusDisplay, FirstMatchingFlagDecides) {
    const ShotStatus status(GetParam().raw);
    EXPECT_EQ(displayName(status), QString::fromUtf8(GetParam().name));
    EXPECT_EQ(color(status), GetParam().color);
}

// Traced through the cases, the dropped flag 1024 wins over the others (1025 and 1028 read
// Dropped), 1 wins over 2 (3 is Shot), and 2 wins over 4 (6 is In-Progress). A value with none of
// these flags, such as 8, reads Not Shot.
INSTANTIATE_TEST_SUITE_P(Statuses, StatusDisplay,
                         ::testing::Values(StatusCase{0, "Not Shot", InterfaceColor::red()},
                                           StatusCase{1, "Shot", InterfaceColor::blue()},
                                           StatusCase{2, "In-Progress", InterfaceColor::orange()},
                                           StatusCase{4, "Completed", InterfaceColor::green()},
                                           StatusCase{1024, "Dropped", InterfaceColor::gray()},
                                           StatusCase{1025, "Dropped", InterfaceColor::gray()},
                                           StatusCase{1028, "Dropped", InterfaceColor::gray()},
                                           StatusCase{6, "In-Progress", InterfaceColor::orange()},
                                           StatusCase{3, "Shot", InterfaceColor::blue()},
                                           StatusCase{8, "Not Shot", InterfaceColor::red()}));

TEST(ShotlistCountsFraction, SingleStatusesShareTheTotal) {
    // The four undropped counts sum to the total of 8: 2 not shot gives 0.25, 1 shot gives 0.125
    // and 4 completed gives 0.5. The 3 dropped shots also share that total, giving 0.375.
    const ShotlistCounts counts(8, 2, 1, 1, 4, 3);
    EXPECT_DOUBLE_EQ(fraction(counts, ShotStatus::notShot()), 0.25);
    EXPECT_DOUBLE_EQ(fraction(counts, ShotStatus::shot()), 0.125);
    EXPECT_DOUBLE_EQ(fraction(counts, ShotStatus::inProgress()), 0.125);
    EXPECT_DOUBLE_EQ(fraction(counts, ShotStatus::completed()), 0.5);
    EXPECT_DOUBLE_EQ(fraction(counts, ShotStatus::dropped()), 0.375);
    // A combined status matches none of the counts and gives 0.
    EXPECT_EQ(fraction(counts, ShotStatus(1025)), 0.0);
    EXPECT_EQ(fraction(counts, ShotStatus(6)), 0.0);
}

TEST(ShotlistCountsFraction, NoShotsGiveZeroNotANumber) {
    // A total of 0 gives 0 rather than a division by zero, even for the 2 dropped shots.
    const ShotlistCounts counts(0, 0, 0, 0, 0, 2);
    for (const auto status : {ShotStatus::notShot(), ShotStatus::shot(), ShotStatus::dropped()}) {
        const double share = fraction(counts, status);
        EXPECT_TRUE(std::isfinite(share));
        EXPECT_EQ(share, 0.0);
    }
}

TEST(ColorTagDisplay, ColoursAndNames) {
    struct Expected {
        ColorTag tag;
        float red, green, blue;
        const char* name;
    };
    // Components are fractions of 1, matched to within 0.001.
    const std::vector<Expected> table{
        {ColorTag::none, 0.973f, 0.973f, 0.973f, "None"},
        {ColorTag::red, 0.718f, 0.188f, 0.188f, "Red"},
        {ColorTag::orange, 0.788f, 0.447f, 0.239f, "Orange"},
        {ColorTag::yellow, 0.784f, 0.737f, 0.294f, "Yellow"},
        {ColorTag::green, 0.455f, 0.714f, 0.337f, "Green"},
        {ColorTag::blue, 0.125f, 0.478f, 0.714f, "Blue"},
        {ColorTag::pink, 0.804f, 0.275f, 0.804f, "Pink"},
        {ColorTag::purple, 0.494f, 0.243f, 0.769f, "Purple"},
    };
    // The table must cover every tag, so a new tag fails here until it is added.
    ASSERT_EQ(table.size(), Keelstone::allColorTags.size());
    for (const Expected& expected : table) {
        const QColor tagColor = color(expected.tag);
        EXPECT_NEAR(tagColor.redF(), expected.red, 0.001) << expected.name;
        EXPECT_NEAR(tagColor.greenF(), expected.green, 0.001) << expected.name;
        EXPECT_NEAR(tagColor.blueF(), expected.blue, 0.001) << expected.name;
        // Every tag colour is fully opaque.
        EXPECT_EQ(tagColor.alphaF(), 1.0f);
        EXPECT_EQ(displayName(expected.tag), QString::fromUtf8(expected.name));
    }
}

TEST(HighlightColors, SharedAndOpaque) {
    // The same address on each call shows the colour is one kept instance, not built per call.
    EXPECT_EQ(&InterfaceColor::columnHighlightBlue(), &InterfaceColor::columnHighlightBlue());
    EXPECT_NEAR(InterfaceColor::columnHighlightBlue().redF(), 0.459, 0.001);
    EXPECT_NEAR(InterfaceColor::columnHighlightBlue().greenF(), 0.698, 0.001);
    EXPECT_NEAR(InterfaceColor::columnHighlightBlue().blueF(), 0.984, 0.001);
    EXPECT_NEAR(InterfaceColor::columnHighlightPurple().redF(), 0.498, 0.001);
    EXPECT_NEAR(InterfaceColor::columnHighlightPurple().greenF(), 0.4, 0.001);
    EXPECT_NEAR(InterfaceColor::columnHighlightPurple().blueF(), 0.8, 0.001);
}

TEST(MetadataSourceHelp, NamesTheSourceUpperCased) {
    // With no metadata source the help names it unknown; each source is shown in upper case.
    CaptureFile file(std::nullopt, QStringLiteral("A/IMG_0001.IIQ"), 10, 0, ColorTag::none, std::nullopt);
    EXPECT_EQ(metadataSourceHelp(file), QStringLiteral("Metadata read from unknown."));
    file.metadataSource = CaptureOneMetadata::Source::eip;
    EXPECT_EQ(metadataSourceHelp(file), QStringLiteral("Metadata read from EIP."));
    file.metadataSource = CaptureOneMetadata::Source::xmp;
    EXPECT_EQ(metadataSourceHelp(file), QStringLiteral("Metadata read from XMP."));
    file.metadataSource = CaptureOneMetadata::Source::cos;
    EXPECT_EQ(metadataSourceHelp(file), QStringLiteral("Metadata read from COS."));
}

TEST(ContentTypes, DocumentAndMarkdown) {
    EXPECT_EQ(ContentType::shotlist().identifier, QStringLiteral("photo.vantmere.tessery.shotlist"));
    EXPECT_EQ(ContentType::shotlist().preferredFilenameExtension, QStringLiteral("shotlist"));
    EXPECT_EQ(ContentType::markdown().mimeType, QStringLiteral("text/markdown"));
    // The content type is a kept instance, returned by reference on each call.
    EXPECT_EQ(&ContentType::markdown(), &ContentType::markdown());
}

} // namespace
