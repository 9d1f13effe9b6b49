#include "ui_kit/ui_extensions/Labelled.h"

#include <QLabel>
#include <QVBoxLayout>

namespace TessUIExtensions {

namespace {

// A caption prefers the width of its text on one line. A word-wrapping label otherwise asks for
// a width of its own choosing, and a layout that places it by alignment gives it that width while
// keeping the height the caption needs at the layout's full width: the last line is cut off.
class Caption : public QLabel {
public:
    explicit Caption(const QString& text)
        : QLabel(text) {}

    QSize sizeHint() const override {
        const QMargins margins = contentsMargins();
        const int oneLine =
            fontMetrics().horizontalAdvance(text()) + 2 * margin() + margins.left() + margins.right() + 1;
        return {oneLine, heightForWidth(oneLine)};
    }
};

QWidget* captioned(QWidget* content, const QString& title, Qt::Alignment alignment, bool labelOnTop) {
    auto* wrapper = new QWidget;
    auto* layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* caption = makeCaption(title);
    caption->setObjectName(QStringLiteral("caption"));
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    caption->setAlignment(horizontal | Qt::AlignTop);
    // A control that grows (a text field) spans the wrapper; others keep their own width.
    const Qt::Alignment contentAlignment = growsHorizontally(content) ? Qt::Alignment() : horizontal;
    if (labelOnTop) {
        layout->addWidget(caption, 0, horizontal);
        layout->addWidget(content, 0, contentAlignment);
    } else {
        layout->addWidget(content, 0, contentAlignment);
        layout->addWidget(caption, 0, horizontal);
    }
    wrapper->setProperty(labelledControlProperty, QVariant::fromValue<QObject*>(content));
    wrapper->setProperty(labelOnTopProperty, labelOnTop);
    return wrapper;
}

} // namespace

QLabel* makeCaption(const QString& text) {
    auto* caption = new Caption(text);
    caption->setWordWrap(true);
    QFont font = caption->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    caption->setFont(font);
    caption->setForegroundRole(QPalette::PlaceholderText);
    return caption;
}

namespace {

bool layoutGrows(QLayout& layout) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (item->alignment() & Qt::AlignHorizontal_Mask) {
            continue;
        }
        if (QWidget* child = item->widget(); child && growsHorizontally(child)) {
            return true;
        }
        if (QLayout* nested = item->layout(); nested && layoutGrows(*nested)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool growsHorizontally(QWidget* widget) {
    // Decided from size policies: before the window shows, layouts treat its widgets as hidden.
    // A widget given a width limit of its own keeps to it and stays where alignment puts it.
    if (widget->maximumWidth() < QWIDGETSIZE_MAX) {
        return false;
    }
    const QSizePolicy policy = widget->sizePolicy();
    if (policy.expandingDirections() & Qt::Horizontal) {
        return true;
    }
    return (policy.horizontalPolicy() & QSizePolicy::GrowFlag) && widget->layout() &&
           layoutGrows(*widget->layout());
}

QWidget* labelledControl(QWidget* content) {
    auto* control = qobject_cast<QWidget*>(content->property(labelledControlProperty).value<QObject*>());
    return control ? control : content;
}

QWidget* labelled(QWidget* content, const QString& title, Qt::Alignment alignment) {
    return captioned(content, title, alignment, false);
}

QWidget* labelledAbove(QWidget* content, const QString& title, Qt::Alignment alignment) {
    return captioned(content, title, alignment, true);
}

WideLabelledView::WideLabelledView(const QString& title, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_caption(makeCaption(title)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(content, 0, Qt::AlignHCenter);
    layout->addWidget(m_caption, 0, Qt::AlignHCenter);
}

} // namespace TessUIExtensions
