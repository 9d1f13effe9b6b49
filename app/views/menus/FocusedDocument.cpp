/*
 * Holds the focused window's context and emits changed only when the focused document changes.
 * Documents are compared by the address of their session status before and after the context is
 * set.
 */
#include "app/views/menus/FocusedDocument.h"

namespace Tessery {

std::optional<DocumentEdits> FocusedDocument::edits() const {
    if (!m_context) {
        return std::nullopt;
    }
    return m_context->edits();
}

const SessionStatus* FocusedDocument::status() const {
    return m_context ? m_context->edits().status() : nullptr;
}

void FocusedDocument::setContext(std::optional<ViewContext> context) {
    const SessionStatus* before = status();
    m_context = std::move(context);
    if (status() != before) {
        emit changed();
    }
}

} // namespace Tessery
