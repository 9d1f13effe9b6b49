/*
 * Tests the symbol drawing, the contrast helpers, and the dark palette and style against measured
 * pixels and contrast ratios. Two helpers read a drawing's ink and render a widget on
 * transparency. PaletteScope undoes any palette change when a test ends, even one ended early by a
 * failed assertion.
 */
#include "QtPrinters.h"
#include "foundation/color/Contrast.h"
#include "ui_kit/ui_extensions/Appearance.h"
#include "ui_kit/ui_extensions/SymbolLabel.h"
#include "ui_kit/ui_extensions/Symbols.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using namespace TessUIExtensions;
using namespace TessColor;

namespace {

// The colour of the most opaque pixel: the symbol's ink.
QColor ink(const QImage& image) {
    QColor darkest;
    int bestAlpha = -1;
    // Converted to straight ARGB so a fully opaque pixel compares equal to the colour it was drawn
    // with; with a strict >, the first pixel of the highest alpha wins.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        for (int x = 0; x < argb.width(); ++x) {
            const QColor pixel = QColor::fromRgba(argb.pixel(x, y));
            if (pixel.alpha() > bestAlpha) {
                bestAlpha = pixel.alpha();
                darkest = pixel;
            }
        }
    }
    return darkest;
}

// The widget drawn on a transparent image.
QImage drawn(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Only DrawChildren is passed, not the window background, so every opaque pixel is the
    // widget's own drawing.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Restores the application palette when a test has changed it.
class PaletteScope {
public:
    PaletteScope()
        : m_saved(QApplication::palette()) {}
    // Runs in the destructor, so the palette comes back however the test ends.
    ~PaletteScope() { QApplication::setPalette(m_saved); }

private:
    QPalette m_saved;
};

TEST(Symbols, aPaletteChangeRecoloursIconsAndLabelsAlreadyMade) {
    const PaletteScope scope;
    QPalette light = QApplication::palette();
    light.setColor(QPalette::WindowText, QColor(0x10, 0x10, 0x10));
    QApplication::setPalette(light);
    // The icon and the label are made under the light palette, before the change they must follow.
    const QIcon icon = symbolIcon(QStringLiteral("plus"));
    SymbolLabel label(QStringLiteral("doc.plaintext"), 16);
    label.resize(16, 16);
    label.show();
    // ink takes the most opaque pixel, so antialiased edges do not affect the colour read.
    EXPECT_EQ(ink(icon.pixmap(16, 16).toImage()), QColor(0x10, 0x10, 0x10));
    EXPECT_EQ(ink(drawn(label)), QColor(0x10, 0x10, 0x10));

    QApplication::setPalette(TessUI::darkPalette());
    // Lets the label receive the palette change before it is drawn again.
    QApplication::processEvents();
    const QColor dark = TessUI::darkPalette().color(QPalette::WindowText);
    EXPECT_EQ(ink(icon.pixmap(16, 16).toImage()), dark);
    EXPECT_EQ(ink(drawn(label)), dark);
    // The disabled form takes the palette's disabled text.
    EXPECT_EQ(ink(icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage()),
              TessUI::darkPalette().color(QPalette::Disabled, QPalette::WindowText));
    // Drawn at twice the pixels on a 2x screen.
    EXPECT_EQ(icon.pixmap(QSize(16, 16), 2.0).size(), QSize(32, 32));
    // An unknown name gives a null icon, not a blank drawing.
    EXPECT_TRUE(symbolIcon(QStringLiteral("no.such.symbol")).isNull());
}

// A repaint draws the symbols it drew before: the drawing is the one made then, not the
// file read and drawn again; another colour, size or pixel ratio is drawn for itself.
TEST(Symbols, aSymbolDrawnAgainIsTheDrawingMadeBefore) {
    const QColor grey(0x80, 0x80, 0x80);
    const QImage first = symbolImage(QStringLiteral("folder.badge.questionmark"), QSize(18, 18), grey, 2.0);
    // The same name, size, colour and ratio give back the same image data, as an equal cacheKey
    // shows.
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(symbolImage(QStringLiteral("folder.badge.questionmark"), QSize(18, 18), grey, 2.0).cacheKey(),
              first.cacheKey());
    struct Case {
        QString name;
        QSize size;
        QColor color;
        qreal ratio;
    };
    // Each case changes exactly one of name, size, colour and ratio from the first.
    const Case others[] = {
        {QStringLiteral("gear.badge.questionmark"), QSize(18, 18), grey, 2.0},
        {QStringLiteral("folder.badge.questionmark"), QSize(16, 18), grey, 2.0},
        {QStringLiteral("folder.badge.questionmark"), QSize(18, 18), QColor(0x10, 0x20, 0x30), 2.0},
        {QStringLiteral("folder.badge.questionmark"), QSize(18, 18), grey, 1.0}};
    for (const Case& other : others) {
        const QImage image = symbolImage(other.name, other.size, other.color, other.ratio);
        EXPECT_NE(image.cacheKey(), first.cacheKey()) << other.name.toStdString();
        // The size in pixels is the logical size times the ratio: 18×18 at 1.0 stays 18×18, and
        // 16×18 at 2.0 is 32×36.
        EXPECT_EQ(image.size(), other.size * other.ratio) << other.name.toStdString();
        EXPECT_EQ(ink(image), other.color) << other.name.toStdString();
    }
    EXPECT_TRUE(symbolImage(QStringLiteral("no.such.symbol"), QSize(18, 18), grey).isNull());
}

TEST(Contrast, ratiosAndReadableColours) {
    struct Case {
        QColor first;
        QColor second;
        double ratio;
    };
    // Expected ratios, to within 0.01: black on white gives 21, and a colour against itself gives
    // 1.
    const Case cases[] = {{Qt::black, Qt::white, 21.0},
                          {Qt::white, Qt::white, 1.0},
                          {QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
                          {Qt::blue, Qt::black, 2.44}};
    for (const Case& test : cases) {
        // Checked in both orders, as the ratio must not depend on which colour is the text.
        EXPECT_NEAR(contrastRatio(test.first, test.second), test.ratio, 0.01)
            << test.first.name().toStdString();
        EXPECT_NEAR(contrastRatio(test.second, test.first), test.ratio, 0.01);
    }
    // Readable colours keep their hue and move only as far as needed.
    for (const QColor background : {QColor(Qt::white), QColor(0x1e, 0x1e, 0x20)}) {
        for (const QColor colour :
             {QColor(Qt::green), QColor(Qt::blue), QColor(Qt::white), QColor(Qt::gray)}) {
            const QColor readable = readableColor(colour, background);
            EXPECT_GE(contrastRatio(readable, background), readableContrast);
            // An already readable colour must come back unchanged; otherwise the change stops
            // within 0.5 above the threshold.
            if (contrastRatio(colour, background) >= readableContrast) {
                EXPECT_EQ(readable, colour);
            } else {
                EXPECT_LT(contrastRatio(readable, background), readableContrast + 0.5);
            }
            // Hue is compared only for saturated colours; white and grey have none to keep.
            if (colour.hslSaturation() > 0) {
                EXPECT_NEAR(readable.hslHue(), colour.hslHue(), 3);
            }
        }
    }
    EXPECT_EQ(readableColor(Qt::black, Qt::white), QColor(Qt::black));
}

TEST(Appearance, theDarkPaletteReadsWell) {
    const QPalette palette = TessUI::darkPalette();
    struct Pair {
        QPalette::ColorGroup group;
        QPalette::ColorRole foreground;
        QPalette::ColorRole background;
        double minimum;
    };
    // Body text needs 7:1; highlights, links and placeholders need readableContrast; disabled text
    // needs 3:1.
    const Pair pairs[] = {
        {QPalette::Active, QPalette::Text, QPalette::Base, 7.0},
        {QPalette::Active, QPalette::WindowText, QPalette::Window, 7.0},
        {QPalette::Active, QPalette::ButtonText, QPalette::Button, 7.0},
        {QPalette::Active, QPalette::HighlightedText, QPalette::Highlight, readableContrast},
        {QPalette::Inactive, QPalette::HighlightedText, QPalette::Highlight, readableContrast},
        {QPalette::Active, QPalette::Link, QPalette::Base, readableContrast},
        {QPalette::Active, QPalette::LinkVisited, QPalette::Base, readableContrast},
        {QPalette::Active, QPalette::PlaceholderText, QPalette::Base, readableContrast},
        {QPalette::Active, QPalette::PlaceholderText, QPalette::Window, readableContrast},
        {QPalette::Active, QPalette::ToolTipText, QPalette::ToolTipBase, 7.0},
        // Disabled text is dimmer, yet still legible.
        {QPalette::Disabled, QPalette::WindowText, QPalette::Window, 3.0},
        {QPalette::Disabled, QPalette::Text, QPalette::Base, 3.0},
        {QPalette::Disabled, QPalette::ButtonText, QPalette::Button, 3.0},
    };
    // Each failure prints the group and both roles.
    for (const Pair& pair : pairs) {
        EXPECT_GE(contrastRatio(palette.color(pair.group, pair.foreground),
                                palette.color(pair.group, pair.background)),
                  pair.minimum)
            << pair.group << " " << pair.foreground << " on " << pair.background;
    }
    // Disabled text must stay dimmer than active text on the same base.
    EXPECT_LT(contrastRatio(palette.color(QPalette::Disabled, QPalette::Text), palette.color(QPalette::Base)),
              contrastRatio(palette.color(QPalette::Active, QPalette::Text), palette.color(QPalette::Base)));
    // A dark scheme: the window is darker than its text.
    EXPECT_LT(relativeLuminance(palette.color(QPalette::Window)),
              relativeLuminance(palette.color(QPalette::WindowText)));
}

// A check box or radio button on the dark window: its indicator's edge stands out from
// the window (3:1, as a control's outline must), on or off, and switching it on fills
// it with the accent. Fusion alone draws a near-black box with no visible edge.
TEST(Appearance, checkIndicatorsStandOutFromTheDarkWindow) {
    // The style is declared before the buttons, so it outlives them; setStyle does not take
    // ownership.
    const std::unique_ptr<QStyle> style(TessUI::makeStyle());
    const QPalette palette = TessUI::darkPalette();
    const QColor window = palette.color(QPalette::Window);
    // Measures one button under the custom style and the dark palette; indicatorElement picks the
    // check box's or the radio button's indicator rectangle.
    const auto check = [&](QAbstractButton& button, QStyle::SubElement indicatorElement) {
        button.setStyle(style.get());
        button.setPalette(palette);
        // Filled with the palette's window colour, so the grab shows the indicator against the
        // colour it is measured against.
        button.setAutoFillBackground(true);
        button.resize(button.sizeHint());
        QStyleOptionButton option;
        option.initFrom(&button);
        const QRect indicator = style->subElementRect(indicatorElement, &option, &button);
        // An empty rectangle would leave nothing to measure, and the test would pass without
        // checking anything.
        ASSERT_FALSE(indicator.isEmpty());
        const auto strongest = [&](bool on) {
            button.setChecked(on);
            const QImage image = button.grab().toImage();
            // 1 is the lowest possible ratio, so best ends as the strongest contrast found in the
            // indicator's rectangle.
            double best = 1;
            for (int y = indicator.top(); y <= indicator.bottom(); ++y) {
                for (int x = indicator.left(); x <= indicator.right(); ++x) {
                    best = std::max(best, contrastRatio(QColor(image.pixel(x, y)), window));
                }
            }
            // Inside the box, clear of the tick and the dot.
            const QPoint inside =
                indicator.topLeft() + QPoint(indicator.width() * 3 / 10, indicator.height() * 3 / 10);
            return std::pair(best, QColor(image.pixel(inside)));
        };
        const auto [offEdge, offCentre] = strongest(false);
        // Measured off and then on; the edge must reach 3:1 in both states.
        const auto [onEdge, onCentre] = strongest(true);
        EXPECT_GE(offEdge, 3.0);
        EXPECT_GE(onEdge, 3.0);
        // Switching on must change the box's inside, and to a colour within 1.2:1 of the
        // highlight.
        EXPECT_NE(offCentre, onCentre);
        EXPECT_LT(contrastRatio(onCentre, palette.color(QPalette::Highlight)), 1.2);
    };
    QCheckBox box(QStringLiteral("Missing Output"));
    SCOPED_TRACE("check box");
    check(box, QStyle::SE_CheckBoxIndicator);
    QRadioButton radio(QStringLiteral("All Files"));
    // The check box's trace is still active here, so a radio button failure shows both traces.
    SCOPED_TRACE("radio button");
    check(radio, QStyle::SE_RadioButtonIndicator);
}

} // namespace
