/*
 * Builds action errors from a kind and a text; missingDependency makes one whose description puts
 * "Missing dependency: " before the text.
 */
#include "session_core/indexing/ActionError.h"

namespace Keelstone {

ActionError::ActionError(Kind kind, QString text)
    : m_kind(kind)
    , m_text(std::move(text)) {}

ActionError ActionError::missingDependency(QString what) {
    return ActionError(Kind::missingDependency, std::move(what));
}

QString ActionError::description() const {
    return QStringLiteral("Missing dependency: ") + m_text;
}

} // namespace Keelstone
