#include "tokens/token_naming_ui/StaticToken.h"

#include <QMouseEvent>
#include <cmath>

namespace QuillmarkUI {

StaticToken::StaticToken(const Quillmark::AnyToken& token, Quillmark::TokenManager& manager, QWidget* parent)
    : TokenControl(parent)
    , m_manager(manager)
    , m_coordinator(std::make_unique<Coordinator>(*this, token)) {
    setDelegate(m_coordinator.get());
    setReadOnly(true);
    setBordered(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Drawn on whatever it sits on (a list row), in the colours of the current palette.
    viewport()->setAutoFillBackground(false);
    setObjectValue({Quillmark::PatternItem(token)});
}

StaticToken::~StaticToken() {
    setDelegate(nullptr);
}

QSize StaticToken::sizeHint() const {
    const QSizeF content = document()->size();
    return {int(std::ceil(content.width())) + 2, TokenControl::sizeHint().height()};
}

void StaticToken::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        TokenControl::mousePressEvent(event);
        return;
    }
    selectAll();
    // In a list that takes the focus for all its tokens, the list takes it.
    if (focusPolicy() != Qt::NoFocus) {
        setFocus(Qt::MouseFocusReason);
    }
    armDrag(event->position().toPoint());
    emit pressed();
    event->accept();
}

} // namespace QuillmarkUI
