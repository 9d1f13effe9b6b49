#include "ui_kit/ui_extensions/Labelled.h"

#include <QLabel>
#include <QVBoxLayout>

namespace TessUIExtensions {

namespace {

QWidget* captioned(QWidget* content, const QString& title, Qt::Alignment alignment, bool labelOnTop) {
    auto* wrapper = new QWidget;
    auto* layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QLabel* caption = makeCaption(title);
    caption->setObjectName(QStringLiteral("caption"));
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    caption->setAlignment(horizontal | Qt::AlignTop);
    if (labelOnTop) {
        layout->addWidget(caption, 0, horizontal);
        layout->addWidget(content, 0, horizontal);
    } else {
        layout->addWidget(content, 0, horizontal);
        layout->addWidget(caption, 0, horizontal);
    }
    return wrapper;
}

} // namespace

QLabel* makeCaption(const QString& text) {
    auto* caption = new QLabel(text);
    caption->setWordWrap(true);
    QFont font = caption->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    caption->setFont(font);
    caption->setForegroundRole(QPalette::PlaceholderText);
    return caption;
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
