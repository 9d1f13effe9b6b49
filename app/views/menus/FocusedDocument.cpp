#include "app/views/menus/FocusedDocument.h"

namespace Tessery {

FocusedDocument& FocusedDocument::shared() {
    static FocusedDocument instance;
    return instance;
}

void FocusedDocument::setContext(std::optional<ViewContext> context) {
    const SessionWorker* before = worker();
    m_context = std::move(context);
    if (worker() != before)
        emit changed();
}

} // namespace Tessery
