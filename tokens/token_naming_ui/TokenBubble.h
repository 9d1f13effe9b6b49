#pragma once

#include <QObject>
#include <QTextObjectInterface>

namespace QuillmarkUI {

class TokenControl;

// Sizes and draws the objects of a token control: a bubble titled with the element's display
// text (plain text for the `none` style), with a small arrow when the element has a menu.
class TokenBubble : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    static constexpr int objectType = QTextFormat::UserObject + 1;
    static constexpr int handleProperty = QTextFormat::UserProperty + 1;

    explicit TokenBubble(const TokenControl& control);

    QSizeF intrinsicSize(QTextDocument* document, int position, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int position,
                    const QTextFormat& format) override;

    // The part of the bubble of an object drawn in `objectRect` that opens its menu.
    static QRectF menuIndicatorRect(const QRectF& objectRect);

private:
    const TokenControl& m_control;
};

} // namespace QuillmarkUI
