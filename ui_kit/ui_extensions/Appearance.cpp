/*
 * Builds the application's look: a proxy over Fusion that repaints check and radio indicators,
 * header sections and scroll bar tracks, and the dark palette those paintings read their colours
 * from. applyAppearance installs both. The indicator drawing picks colours from the option's
 * palette by enabled or disabled group, so it follows darkPalette's Disabled entries without a
 * table of its own. Scroll bars are split: the track and slider come from drawScrollBarTrack, the
 * arrow buttons still from Fusion. Every other element passes straight to the base style.
 */
#include "ui_kit/ui_extensions/Appearance.h"

#include "ui_kit/ui_extensions/ColorMix.h"
#include "ui_kit/ui_extensions/HeaderSection.h"
#include "ui_kit/ui_extensions/ScrollBarTrack.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

namespace TessUI {

namespace {

// Check boxes and radio buttons drawn as a light-edged box that fills with the accent
// when on: the edge reads at about 4.5:1 against the dark window, the way a
// bright window's dark edge does.
class AppearanceStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        // Item-view check marks share the check box square, so list and tree rows match
        // free-standing check boxes.
        switch (element) {
        case PE_IndicatorCheckBox:
        case PE_IndicatorItemViewItemCheck:
            drawIndicator(option, painter, false);
            return;
        case PE_IndicatorRadioButton:
            drawIndicator(option, painter, true);
            return;
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        // qstyleoption_cast gives null for an option that is not a header option, so both the
        // element and the cast are checked before dereferencing.
        const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option);
        if (element == CE_HeaderSection && header != nullptr) {
            drawHeaderSection(*header, *painter);
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    // The groove and slider of our own (ScrollBarTrack.h), Fusion's arrow buttons over them.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || bar == nullptr) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The slider rect is asked of proxy(), so a style wrapping this one can still move the
        // slider.
        drawScrollBarTrack(*bar, *painter, proxy()->subControlRect(control, bar, SC_ScrollBarSlider, widget));
        // The copy keeps only the arrow sub-controls, so Fusion paints no groove or slider over
        // the track just drawn; with neither arrow present the base call is skipped.
        QStyleOptionSlider buttons(*bar);
        buttons.subControls &= SC_ScrollBarAddLine | SC_ScrollBarSubLine;
        if (buttons.subControls != SC_None) {
            QProxyStyle::drawComplexControl(control, &buttons, painter, widget);
        }
    }

private:
    static void drawIndicator(const QStyleOption* option, QPainter* painter, bool round) {
        const QPalette& palette = option->palette;
        const bool enabled = option->state.testFlag(State_Enabled);
        const bool on = option->state.testFlag(State_On);
        const bool partly = option->state.testFlag(State_NoChange);
        const bool pressed = option->state.testFlag(State_Sunken);
        const QPalette::ColorGroup group = enabled ? QPalette::Normal : QPalette::Disabled;
        const QColor window = palette.color(group, QPalette::Window);
        const QColor text = palette.color(group, QPalette::Text);
        // The indicator is a square one pixel short of the rect's shorter side, centred: a 20×16
        // rect gives side 15 placed at (2.5, 0.5).
        const qreal side = std::min(option->rect.width(), option->rect.height()) - 1;
        const QRectF box(option->rect.x() + (option->rect.width() - side) / 2.0,
                         option->rect.y() + (option->rect.height() - side) / 2.0, side, side);
        // Inset by half a pixel so the 1-pixel pen lies on pixel centres and stays sharp.
        const QRectF edge = box.adjusted(0.5, 0.5, -0.5, -0.5);
        // Radio buttons get half the side as radius, a circle (7.5 for side 15); boxes get a fixed
        // 3.
        const qreal radius = round ? side / 2 : 3;

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Checked and partly checked both fill with the accent; pressing divides its brightness by
        // 1.15, and the edge is the fill lightened by the same factor.
        if (on || partly) {
            QColor fill = palette.color(group, QPalette::Highlight);
            if (pressed) {
                fill = fill.darker(115);
            }
            painter->setPen(QPen(fill.lighter(115), 1));
            painter->setBrush(fill);
            painter->drawRoundedRect(edge, radius, radius);
            const QColor mark = palette.color(group, QPalette::HighlightedText);
            if (round) {
                painter->setPen(Qt::NoPen);
                painter->setBrush(mark);
                // The dot's diameter is 36% of the side, 5.4 for side 15.
                const qreal dot = side * 0.36;
                painter->drawEllipse(box.center(), dot / 2, dot / 2);
            } else if (partly) {
                // Stroke width scales as side/8 with 1.5 as its floor: 1.875 for side 15.
                painter->setPen(QPen(mark, std::max<qreal>(1.5, side / 8), Qt::SolidLine, Qt::RoundCap));
                painter->drawLine(QPointF(box.left() + side * 0.28, box.center().y()),
                                  QPointF(box.right() - side * 0.28, box.center().y()));
            } else {
                // Tick points are fractions of the side, so the mark scales with the indicator
                // size.
                QPainterPath tick;
                tick.moveTo(box.left() + side * 0.24, box.top() + side * 0.52);
                tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.70);
                tick.lineTo(box.left() + side * 0.76, box.top() + side * 0.32);
                painter->setPen(
                    QPen(mark, std::max<qreal>(1.5, side / 8), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter->setBrush(Qt::NoBrush);
                painter->drawPath(tick);
            }
        } else {
            QColor fill = palette.color(group, QPalette::Base);
            if (pressed) {
                // Pressed but off: the base is tinted 15% toward the text colour, an opaque mix
                // instead of translucent paint.
                fill = mixed(text, fill, 0.15);
            }
            // The edge is 55% text over window when enabled and 30% when disabled, so it fades
            // with the label.
            painter->setPen(QPen(mixed(text, window, enabled ? 0.55 : 0.3), 1));
            painter->setBrush(fill);
            painter->drawRoundedRect(edge, radius, radius);
        }
        // restore() undoes the pen, brush and antialiasing, so later primitives drawn with the
        // same painter are unaffected.
        painter->restore();
    }
};

} // namespace

QStyle* makeStyle() {
    // The proxy takes ownership of the Fusion instance it wraps.
    return new AppearanceStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

QPalette darkPalette() {
    const QColor window(0x2b, 0x2b, 0x2d);
    const QColor base(0x1e, 0x1e, 0x20);
    const QColor alternateBase(0x26, 0x26, 0x29);
    const QColor text(0xe6, 0xe6, 0xe6);
    const QColor disabledText(0x80, 0x80, 0x84);
    const QColor button(0x3a, 0x3a, 0x3d);
    // The accent: selection, focus rings and default buttons; white text on it reads at 4.8:1.
    const QColor highlight(0x2f, 0x6f, 0xd6);
    const QColor link(0x6c, 0xa8, 0xff);

    // setColor without a group sets every colour group, so the Disabled and Inactive entries below
    // must come after these or be overwritten.
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, alternateBase);
    palette.setColor(QPalette::ToolTipBase, QColor(0x3c, 0x3c, 0x40));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0x9e));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Light, QColor(0x55, 0x55, 0x5a));
    palette.setColor(QPalette::Midlight, QColor(0x45, 0x45, 0x49));
    palette.setColor(QPalette::Mid, QColor(0x33, 0x33, 0x36));
    palette.setColor(QPalette::Dark, QColor(0x18, 0x18, 0x1a));
    palette.setColor(QPalette::Shadow, QColor(0x0c, 0x0c, 0x0d));
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, link);
    palette.setColor(QPalette::LinkVisited, QColor(0xb3, 0x94, 0xff));
    // Disabled: text and symbols dimmed yet legible, fills a step flatter than when enabled.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    palette.setColor(QPalette::Disabled, QPalette::PlaceholderText, QColor(0x6a, 0x6a, 0x6e));
    palette.setColor(QPalette::Disabled, QPalette::Button, QColor(0x32, 0x32, 0x35));
    palette.setColor(QPalette::Disabled, QPalette::Base, QColor(0x24, 0x24, 0x26));
    palette.setColor(QPalette::Disabled, QPalette::Link, disabledText);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4a, 0x4a, 0x4e));
    palette.setColor(QPalette::Disabled, QPalette::HighlightedText, disabledText);
    // A window in the background keeps its selection visible, in a quieter blue.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, QColor(0x3d, 0x4f, 0x6e));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText, text);
    return palette;
}

void applyAppearance(QApplication& app) {
    QApplication::setStyle(makeStyle());
    // Style first, palette second: switching the application style sets the palette back, which
    // would drop the dark colours if they came first.
    app.setPalette(darkPalette());
}

} // namespace TessUI
