/*
 * Tests the status-bar and cell widgets: output-count colour and text, live output file counts,
 * output-status appearance, star rating layout, colour tag badges, the bottom bar strip and the
 * shot-count gauge. Several tests are table-driven: a Case array is looped with SCOPED_TRACE so a
 * failing row names its inputs. Other tests build real widgets, resize, show or grab them, and
 * inspect palettes, child widgets or pixels. The OutputFileCount test reads through the session
 * worker's database queue, so it polls with Testing::waitUntil instead of checking at once.
 */
#include "app/data/formatting/InterfaceColor.h"
#include "app/views/cells/ColorTagBadge.h"
#include "app/views/cells/LabelColor.h"
#include "app/views/cells/StarRatingBadge.h"
#include "app/views/status/BottomBar.h"
#include "app/views/status/OutputCountView.h"
#include "app/views/status/OutputFileCount.h"
#include "app/views/status/OutputStatusView.h"
#include "app/views/status/ShotCountGauge.h"
#include "app/views/tests/ViewTesting.h"
#include "platform/testing/TestEnvironment.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using Keelstone::ShotStatus;

// Builds a ShotInfo for one shot, id 1 named Hero, with status shot; only the capture file count
// and the dropped flag vary between the output-count cases.
Keelstone::ShotInfo shotInfo(std::int64_t captureFiles, bool dropped) {
    Keelstone::ShotInfo info;
    info.shot = Keelstone::Shot(1, QStringLiteral("Hero"));
    info.shot.status = ShotStatus::shot();
    info.shot.setDropped(dropped);
    info.captureFileCount = captureFiles;
    return info;
}

TEST(OutputCountView, TheColourSaysWhetherEveryFileHasItsOutput) {
    struct Case {
        std::int64_t captureFiles;
        bool dropped;
        std::int64_t outputs;
        std::optional<LabelColor> color;
    };
    // With no capture files there is no colour whatever the output count. A dropped shot with
    // captures is gray at 0 outputs and orange at 2 or 3 of 3. A kept shot is primary only when
    // outputs equal captures (5 of 5) and red when short (4 or 0 of 5).
    const Case cases[] = {
        {0, false, 3, std::nullopt},      {0, true, 0, std::nullopt},
        {3, true, 0, LabelColor::gray},   {3, true, 2, LabelColor::orange},
        {3, true, 3, LabelColor::orange}, {5, false, 5, LabelColor::primary},
        {5, false, 4, LabelColor::red},   {5, false, 0, LabelColor::red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.captureFiles << (c.dropped ? " dropped " : " ") << c.outputs);
        const auto info = shotInfo(c.captureFiles, c.dropped);
        EXPECT_EQ(outputCountColor(info, c.outputs), c.color);
        // The text is the output count only when a colour exists, so 3 outputs over 0 captures
        // gives an empty string.
        EXPECT_EQ(outputCountText(info, c.outputs), c.color ? QString::number(c.outputs) : QString());
    }
}

TEST(OutputFileCount, ShowsTheObservedCountAloneOrOverTheCaptureCount) {
    // In withCaptureCount mode the text is observed over capture count, and 3 of 10 keeps the
    // inherited colour.
    EXPECT_EQ(OutputFileCount::countText(3, 10, OutputFileCount::DisplayMode::withCaptureCount),
              QStringLiteral("3/10"));
    EXPECT_EQ(OutputFileCount::countColor(3, 10, OutputFileCount::DisplayMode::withCaptureCount),
              LabelColor::inherited);

    SessionWorker worker(false);
    const ViewTesting::Shoot shoot(worker);
    // In outputOnly mode only the observed count is shown; its value comes from a query on the
    // worker's queue, so the text is polled rather than read at once.
    OutputFileCount count(worker.dbQueue(), OutputFileFileCountQuery{shoot.hero, shoot.jpeg, true}, 10,
                          OutputFileCount::DisplayMode::outputOnly);
    // The shoot fixture yields 4 for the hero shot's JPEG outputs; against a raw count of 10 the
    // label turns red.
    ASSERT_TRUE(Testing::waitUntil([&] { return count.text() == QStringLiteral("4"); }));
    EXPECT_EQ(count.palette().color(QPalette::WindowText), InterfaceColor::red());
    // Every file processed: the plain text colour.
    worker.dbQueue().write([](Platform::Sql::Database& db) {
        // The write goes through the same queue as the count's query, marking every output file as
        // present.
        db.execute(QStringLiteral("UPDATE outputFile SET fileExists = 1"));
    });
    // Setting the raw count to 6 re-runs the count, which the test expects to read 6.
    count.setRawCount(6);
    ASSERT_TRUE(Testing::waitUntil([&] { return count.text() == QStringLiteral("6"); }));
    // Checks the attribute rather than a colour, so the widget must drop its own palette, not
    // merely set one equal to the default.
    EXPECT_FALSE(count.testAttribute(Qt::WA_SetPalette));
}

TEST(OutputStatusView, AppearanceFollowsTheOutputRowTheStatusAndTheSetting) {
    Keelstone::CaptureFileStatus file;
    file.captureFile.id = 7;
    file.captureFile.path = QStringLiteral("Hero/Hero_0001.IIQ");
    // The capture file marks JPEG true and TIFF false, so the same output row gives different
    // appearances for the two patterns.
    file.outputStatus = {{QStringLiteral("JPEG"), true}, {QStringLiteral("TIFF"), false}};
    const auto pattern = [](const QString& name) {
        // Each pattern has id 3 and the template {Filename}; only the name changes between cases.
        return Keelstone::MatchingPattern(3, name, QStringLiteral("{Filename}"), true, false);
    };
    Keelstone::OutputFile output;
    output.path = QStringLiteral("jpeg/Hero_0001.jpg");
    const Presence<Keelstone::OutputFile> existing = Presence<Keelstone::OutputFile>().updated(output);
    // gone is existing after an update with no value; a default-constructed Presence is a third
    // state, and all three are tested.
    const Presence<Keelstone::OutputFile> gone = existing.updated(std::nullopt);
    const QString unmatched = QStringLiteral("Hero_0001 can not be matched.");
    struct Case {
        const char* pattern;
        Presence<Keelstone::OutputFile> presence;
        bool showPaths;
        OutputStatusAppearance expected;
    };
    // JPEG with an existing row is a green checkmark whose path text shows only when showPaths is
    // set. TIFF, marked false, is a red circle whose help text says the file is missing. PNG,
    // absent from the status list, and JPEG with a gone or default presence all give the
    // circle-slash, inherited colour and the unmatched message.
    const Case cases[] = {
        {"JPEG",
         existing,
         false,
         {StatusSymbol::checkmarkCircle,
          LabelColor::green,
          {},
          QStringLiteral("jpeg/Hero_0001.jpg exists on disk.")}},
        {"JPEG",
         existing,
         true,
         {StatusSymbol::checkmarkCircle, LabelColor::green, QStringLiteral("jpeg/Hero_0001.jpg"),
          QStringLiteral("jpeg/Hero_0001.jpg exists on disk.")}},
        {"TIFF",
         existing,
         false,
         {StatusSymbol::circle,
          LabelColor::red,
          {},
          QStringLiteral("jpeg/Hero_0001.jpg does not exist on disk.")}},
        {"PNG", existing, true, {StatusSymbol::circleSlash, LabelColor::inherited, {}, unmatched}},
        {"JPEG", gone, true, {StatusSymbol::circleSlash, LabelColor::inherited, {}, unmatched}},
        {"JPEG", {}, false, {StatusSymbol::circleSlash, LabelColor::inherited, {}, unmatched}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.pattern << " " << static_cast<int>(c.presence.state()) << " " << c.showPaths);
        EXPECT_EQ(
            outputStatusAppearance(file, pattern(QString::fromLatin1(c.pattern)), c.presence, c.showPaths),
            c.expected);
    }
}

TEST(StarRatingBadge, DrawsStarsOrNoneAsItsStylesSay) {
    using Style = StarRatingBadge::StarStyle;
    using Zero = StarRatingBadge::ZeroStarStyle;
    struct Case {
        int rating;
        Style style;
        Zero zero;
        bool noneText;
        int places;
        int filled;
    };
    // A zero rating with text style shows the none text and no places. With icon style it shows 5
    // empty places under displayStars and none under hideStars. displayStars rows with a nonzero
    // rating show 5 places with the fill clamped into range (7 gives 5, -2 gives 0). hideStars
    // shows only filled places (3 gives 3, -2 gives 0).
    const Case cases[] = {
        {0, Style::displayStars, Zero::text, true, 0, 0},   {0, Style::hideStars, Zero::text, true, 0, 0},
        {0, Style::displayStars, Zero::icons, false, 5, 0}, {0, Style::hideStars, Zero::icons, false, 0, 0},
        {3, Style::displayStars, Zero::text, false, 5, 3},  {3, Style::hideStars, Zero::text, false, 3, 3},
        {7, Style::displayStars, Zero::text, false, 5, 5},  {-2, Style::hideStars, Zero::icons, false, 0, 0},
        {-2, Style::displayStars, Zero::text, false, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating);
        const auto layout = StarRatingBadge::layout(c.rating, c.style, c.zero);
        EXPECT_EQ(layout.noneText, c.noneText);
        EXPECT_EQ(layout.places, c.places);
        EXPECT_EQ(layout.filled, c.filled);
    }
}

TEST(ColorTagBadge, NoTagIsAnOutlineInTheTextColourNeverTheTagsNearWhite) {
    // Without a tag the badge is an outline square in its own palette's text colour; a red tag is
    // a filled square in a fixed colour.
    ColorTagBadge none(Keelstone::ColorTag::none);
    EXPECT_EQ(none.symbol(), StatusSymbol::square);
    EXPECT_EQ(none.color(), none.palette().color(QPalette::WindowText));
    ColorTagBadge red(Keelstone::ColorTag::red);
    EXPECT_EQ(red.symbol(), StatusSymbol::squareFill);
    EXPECT_EQ(red.color(), QColor::fromRgbF(0.718f, 0.188f, 0.188f));
}

TEST(BottomBar, ItsContentStripIsExactly27High) {
    auto* label = new QLabel(QStringLiteral("12 files"));
    BottomBar bar(label);
    // The height comes from the bar's size hint; the strip is then expected to be 27 high and the
    // full 400 wide.
    bar.resize(400, bar.sizeHint().height());
    bar.show();
    // The strip is found by object name, so renaming it breaks this lookup.
    const QWidget* strip = bar.findChild<QWidget*>(QStringLiteral("bottomBarStrip"));
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->height(), 27);
    EXPECT_EQ(strip->width(), 400);
    // The label must sit centred in the strip within one pixel, and the bar's text colour must
    // differ from the application's.
    EXPECT_NEAR(label->geometry().center().x(), strip->width() / 2, 1);
    EXPECT_NE(bar.palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
}

TEST(ShotCountGauge, BarWidthsAreEachStatusShareOfTheFullWidth) {
    // Each width is the status share of 240: 6/12 gives 120, 3/12 gives 60, 2/12 gives 40 and 1/12
    // gives 20. Each x is the sum of the widths before it: 0, 120, 180 and 220.
    const Keelstone::ShotlistCounts counts(12, 6, 3, 2, 1, 4);
    const auto bars = ShotCountGauge::bars(counts, 240);
    ASSERT_EQ(bars.size(), 4u);
    const std::tuple<ShotStatus, double, double, const char*> expected[] = {
        {ShotStatus::notShot(), 0, 120, "6 of 12 Not Shot"},
        {ShotStatus::shot(), 120, 60, "3 of 12 Shot"},
        {ShotStatus::inProgress(), 180, 40, "2 of 12 In-Progress"},
        // The Completed figure counts every shot with captures; the bar is its own share.
        {ShotStatus::completed(), 220, 20, "6 of 12 Completed"},
    };
    for (size_t i = 0; i < bars.size(); ++i) {
        const auto& [status, x, width, help] = expected[i];
        EXPECT_EQ(bars[i].status, status);
        EXPECT_DOUBLE_EQ(bars[i].x, x);
        EXPECT_DOUBLE_EQ(bars[i].width, width);
        EXPECT_EQ(bars[i].helpText, QString::fromLatin1(help));
    }
}

// New counts on screen move the bars to their new widths rather than jumping there;
// a gauge not on screen draws them at once.
TEST(ShotCountGauge, NewCountsOnScreenMoveTheBars) {
    using Shares = ShotCountGauge::Shares;
    // All four shots are not shot, so the first share is 1 and nothing animates yet.
    ShotCountGauge gauge(Keelstone::ShotlistCounts(4, 4, 0, 0, 0, 0));
    gauge.resize(240, ShotCountGauge::gaugeHeight);
    gauge.show();
    auto* animation = gauge.findChild<QVariantAnimation*>(QStringLiteral("countsAnimation"));
    ASSERT_NE(animation, nullptr);
    EXPECT_NE(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(gauge.shownShares(), (Shares{1, 0, 0, 0}));

    // The gauge is shown, so the new counts start the animation instead of replacing the shares.
    gauge.setCounts(Keelstone::ShotlistCounts(4, 0, 4, 0, 0, 0));
    EXPECT_EQ(animation->state(), QAbstractAnimation::Running);
    // Setting the animation's time directly reaches the midpoint without waiting; there the two
    // moving shares still sum to 1.
    animation->setCurrentTime(animation->duration() / 2);
    const Shares halfway = gauge.shownShares();
    EXPECT_GT(halfway[0], 0.0);
    EXPECT_LT(halfway[0], 1.0);
    EXPECT_NEAR(halfway[0] + halfway[1], 1.0, 1e-9);
    const QImage image = gauge.grab().toImage();
    // Halfway, the left edge still has the not-shot colour and the right edge already has the shot
    // colour.
    EXPECT_NE(image.pixel(10, 6), image.pixel(230, 6)) << "red on the left, blue on the right";
    animation->setCurrentTime(animation->duration());
    EXPECT_EQ(gauge.shownShares(), (Shares{0, 1, 0, 0}));

    gauge.hide();
    // Once hidden, new counts skip the animation; 4 of 4 in the fifth count puts the whole share
    // in the last bar.
    gauge.setCounts(Keelstone::ShotlistCounts(4, 0, 0, 0, 4, 0));
    EXPECT_NE(animation->state(), QAbstractAnimation::Running);
    EXPECT_EQ(gauge.shownShares(), (Shares{0, 0, 0, 1}));
}

TEST(ShotCountGauge, NoCountsOrNoShotsDrawOnlyTheTrack) {
    // No counts, or only dropped shots, give no bars.
    EXPECT_TRUE(ShotCountGauge::bars(std::nullopt, 240).empty());
    // Only dropped shots: shotTotal is 0 and no share can be computed.
    EXPECT_TRUE(ShotCountGauge::bars(Keelstone::ShotlistCounts(0, 0, 0, 0, 0, 3), 240).empty());
    // Both the missing counts and the default ShotlistCounts must draw only the track.
    for (const auto& counts : {std::optional<Keelstone::ShotlistCounts>(),
                               std::optional<Keelstone::ShotlistCounts>(Keelstone::ShotlistCounts())}) {
        ShotCountGauge gauge(counts);
        gauge.resize(240, ShotCountGauge::gaugeHeight);
        const QImage image = gauge.grab().toImage();
        EXPECT_EQ(image.height(), 12);
        // Every pixel of the track's middle row is the same faint colour.
        const QRgb middle = image.pixel(120, 6);
        // Samples every 12 pixels of row 6 between x 12 and 216 against the centre pixel.
        for (int x = 12; x < 228; x += 12) {
            EXPECT_EQ(image.pixel(x, 6), middle) << x;
        }
    }
    // One not-shot and one shot out of two splits the gauge into halves, so the quarter and
    // three-quarter points differ.
    ShotCountGauge filled(Keelstone::ShotlistCounts(2, 1, 1, 0, 0, 0));
    filled.resize(240, ShotCountGauge::gaugeHeight);
    const QImage image = filled.grab().toImage();
    EXPECT_NE(image.pixel(60, 6), image.pixel(180, 6)) << "red and blue halves";
}

} // namespace
