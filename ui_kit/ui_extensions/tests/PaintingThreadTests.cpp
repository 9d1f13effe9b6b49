/*
 * Checks that the app's style draws long scroll bars and wide header sections on the painting
 * thread alone. Drawing runs inside a Testing::HeldGlobalPool, whose held() is expected to be true
 * once drawing is done; the failure message reads that the drawing waited on Qt's global pool. It
 * also checks the result is usable: every pixel is opaque, and the key parts differ from their
 * surroundings by a contrast ratio of at least 1.3. Each parameter row names its own test instance
 * and printout.
 */
#include "foundation/color/Contrast.h"
#include "platform/testing/HeldGlobalPool.h"
#include "ui_kit/ui_extensions/Appearance.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

using namespace TessColor;

namespace {

// One parameter row holds the orientation, the device pixel ratio, the style state flags to add,
// and whether to draw as disabled.
struct ScrollBarCase {
    const char* name;
    Qt::Orientation orientation;
    qreal pixelRatio;
    QStyle::State state;
    bool enabled = true;
};

// Lets gtest print a case by its name instead of as raw bytes.
void PrintTo(const ScrollBarCase& test, std::ostream* out) {
    *out << test.name;
}

class ScrollBarAppearance : public testing::TestWithParam<ScrollBarCase> {};

// A long scroll bar, as beside a table of thousands of rows, is drawn by the painting
// thread alone: Qt's raster engine hands translucent fills and lines of 96 rows or more
// to its global pool and waits for them, so Fusion's own bar kept a window's paint
// waiting on threads it does not control. The bar still shows: the groove covers it, and
// the slider stands out from the groove.
TEST_P(ScrollBarAppearance, isDrawnWithoutQtsGlobalPool) {
    const ScrollBarCase& test = GetParam();
    const std::unique_ptr<QStyle> style(TessUI::makeStyle());
    const QPalette palette = TessUI::darkPalette();
    QScrollBar bar(test.orientation);
    bar.setStyle(style.get());
    bar.setPalette(palette);
    // A range of 100,000 with a page of 5,000 gives a short slider at 40% along, leaving groove on
    // either side of it.
    bar.setRange(0, 100'000);
    bar.setPageStep(5'000);
    bar.setValue(40'000);
    const int thickness = style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &bar);
    // The bar is 900 logical pixels long, far past the 96 rows named above. Its thickness comes
    // from the style.
    bar.resize(test.orientation == Qt::Vertical ? QSize(thickness, 900) : QSize(900, thickness));
    // The option is filled in by hand from the bar, because drawComplexControl draws from the
    // option it is given.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = test.orientation;
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.pageStep = bar.pageStep();
    option.singleStep = bar.singleStep();
    option.sliderPosition = bar.value();
    option.sliderValue = bar.value();
    option.subControls = QStyle::SC_All;
    option.state |= test.state;
    if (!test.enabled) {
        option.state &= ~QStyle::State_Enabled;
        // Drawing as disabled needs both the flag cleared and the disabled colour group selected.
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    }
    // Hover and press affect the slider only when it is the active sub-control, so it is made
    // active in those cases.
    option.activeSubControls = (test.state & (QStyle::State_MouseOver | QStyle::State_Sunken))
                                   ? QStyle::SC_ScrollBarSlider
                                   : QStyle::SC_None;
    if (test.orientation == Qt::Horizontal) {
        option.state |= QStyle::State_Horizontal;
    }

    // The image is sized in device pixels; the ratio lets the painter keep working in the bar's
    // logical coordinates.
    QImage image(bar.size() * test.pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(test.pixelRatio);
    image.fill(Qt::transparent);
    {
        // The pool is held only around this paint, so the check covers the drawing and nothing
        // else.
        const Testing::HeldGlobalPool held;
        QPainter painter(&image);
        style->drawComplexControl(QStyle::CC_ScrollBar, &option, &painter, &bar);
        painter.end();
        EXPECT_TRUE(held.held()) << "the drawing waited on Qt's global pool";
    }

    // Converts out of premultiplied format so qAlpha and QColor read plain, unpremultiplied
    // values.
    const QImage drawn = image.convertToFormat(QImage::Format_ARGB32);
    int uncovered = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            uncovered += qAlpha(drawn.pixel(x, y)) < 255 ? 1 : 0;
        }
    }
    // Every pixel must be fully opaque, since the groove covers the whole bar.
    EXPECT_EQ(uncovered, 0);
    const auto colourAt = [&](QStyle::SubControl part) {
        const QRect rect = style->subControlRect(QStyle::CC_ScrollBar, &option, part, &bar);
        // Sub-control rects are in logical pixels, so their centre is scaled by the pixel ratio
        // before indexing the image.
        return QColor(drawn.pixel((QPointF(rect.center()) * test.pixelRatio).toPoint()));
    };
    const QRect slider =
        style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
    const QRect groove =
        style->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
    ASSERT_TRUE(groove.contains(slider));
    // Beyond the slider's end, in the groove.
    const QPoint pastSlider = test.orientation == Qt::Vertical
                                  ? QPoint(slider.center().x(), slider.bottom() + 40)
                                  : QPoint(slider.right() + 40, slider.center().y());
    const QColor grooveColour(drawn.pixel((QPointF(pastSlider) * test.pixelRatio).toPoint()));
    EXPECT_GE(contrastRatio(colourAt(QStyle::SC_ScrollBarSlider), grooveColour), 1.3);
}

const ScrollBarCase scrollBarCases[] = {
    {"vertical", Qt::Vertical, 1.0, QStyle::State_None},
    {"verticalAtTwice", Qt::Vertical, 2.0, QStyle::State_None},
    {"horizontalAtTwice", Qt::Horizontal, 2.0, QStyle::State_None},
    {"sliderUnderTheMouse", Qt::Vertical, 2.0, QStyle::State_MouseOver},
    {"sliderPressed", Qt::Vertical, 2.0, QStyle::State_Sunken},
    {"disabled", Qt::Vertical, 2.0, QStyle::State_None, false},
};

// Each instance is named by its case's name field.
INSTANTIATE_TEST_SUITE_P(Appearance, ScrollBarAppearance, testing::ValuesIn(scrollBarCases),
                         [](const testing::TestParamInfo<ScrollBarCase>& info) { return info.param.name; });

struct HeaderCase {
    const char* name;
    Qt::Orientation orientation;
    QStyle::State state;
    bool dragTarget = false;
};

void PrintTo(const HeaderCase& test, std::ostream* out) {
    *out << test.name;
}

class HeaderSectionAppearance : public testing::TestWithParam<HeaderCase> {};

// A wide column's header section, at a window's first paint of that width, is drawn by
// the painting thread alone, as the scroll bar above; it covers its rect, a line sets it
// off from the section beside it, and pressing or dragging onto it shows.
TEST_P(HeaderSectionAppearance, isDrawnWithoutQtsGlobalPool) {
    const HeaderCase& test = GetParam();
    const std::unique_ptr<QStyle> style(TessUI::makeStyle());
    const qreal pixelRatio = 2;
    QHeaderView header(test.orientation);
    header.setStyle(style.get());
    header.setPalette(TessUI::darkPalette());
    QStyleOptionHeaderV2 option;
    option.initFrom(&header);
    option.orientation = test.orientation;
    // The section rect is set directly, 300 by 24 for a column and 60 by 300 for a row. The header
    // widget itself is never sized.
    option.rect = test.orientation == Qt::Horizontal ? QRect(0, 0, 300, 24) : QRect(0, 0, 60, 300);
    option.state |= test.state;
    option.isSectionDragTarget = test.dragTarget;
    // Draws one section into its own transparent image under a held pool and returns it
    // unpremultiplied. It runs a second time when a pressed or drag-target look must be compared
    // with the resting one.
    const auto draw = [&](const QStyleOptionHeaderV2& section) {
        QImage image(section.rect.size() * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(pixelRatio);
        image.fill(Qt::transparent);
        const Testing::HeldGlobalPool held;
        QPainter painter(&image);
        style->drawControl(QStyle::CE_HeaderSection, &section, &painter, &header);
        painter.end();
        EXPECT_TRUE(held.held()) << "the drawing waited on Qt's global pool";
        return image.convertToFormat(QImage::Format_ARGB32);
    };
    const QImage drawn = draw(option);
    int uncovered = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            uncovered += qAlpha(drawn.pixel(x, y)) < 255 ? 1 : 0;
        }
    }
    EXPECT_EQ(uncovered, 0);
    const QColor face(drawn.pixel(drawn.width() / 2, drawn.height() / 2));
    // The last column and the last row must stand out from the centre's face colour: these are the
    // lines that set the section off from its neighbours.
    EXPECT_GE(contrastRatio(QColor(drawn.pixel(drawn.width() - 1, drawn.height() / 2)), face), 1.3);
    EXPECT_GE(contrastRatio(QColor(drawn.pixel(drawn.width() / 2, drawn.height() - 1)), face), 1.3);
    // For pressed or drag-target cases, the same section is drawn at rest, and the two centre
    // colours must differ.
    if (test.state.testFlag(QStyle::State_Sunken) || test.dragTarget) {
        QStyleOptionHeaderV2 resting = option;
        resting.state &= ~QStyle::State_Sunken;
        resting.isSectionDragTarget = false;
        const QImage rest = draw(resting);
        EXPECT_NE(QColor(rest.pixel(rest.width() / 2, rest.height() / 2)), face);
    }
}

const HeaderCase headerCases[] = {
    {"wideColumn", Qt::Horizontal, QStyle::State_Raised},
    {"tallRow", Qt::Vertical, QStyle::State_Raised},
    {"pressed", Qt::Horizontal, QStyle::State_Sunken},
    {"dragTarget", Qt::Horizontal, QStyle::State_Raised, true},
};

INSTANTIATE_TEST_SUITE_P(Appearance, HeaderSectionAppearance, testing::ValuesIn(headerCases),
                         [](const testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

} // namespace
