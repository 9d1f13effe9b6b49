#include "ui_kit/ui_extensions/WrappingCaption.h"

namespace TessUIExtensions {

WrappingCaption::WrappingCaption(const QString& text, QWidget* parent)
    : QLabel(text, parent) {
    setWordWrap(true);
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    setFont(small);
    setForegroundRole(QPalette::PlaceholderText);
}

void WrappingCaption::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // Layouts above a fixed-width form do not pass height-for-width on; asking for
    // the height directly makes them give it.
    const int needed = heightForWidth(width());
    if (needed > 0 && minimumHeight() != needed) {
        setMinimumHeight(needed);
    }
}

} // namespace TessUIExtensions
