#include "foundation/extensions/StringReplacementError.h"

namespace TessExtensions {

StringReplacementError::StringReplacementError(std::int64_t elementCount, std::int64_t replacementCount)
    : m_elementCount(elementCount)
    , m_replacementCount(replacementCount) {}

StringReplacementError StringReplacementError::tooManyElements(std::int64_t elementCount,
                                                               std::int64_t replacementCount) {
    return StringReplacementError(elementCount, replacementCount);
}

// No description of its own: the generic one of an error value without texts.
QString StringReplacementError::description() const {
    return QStringLiteral(
        "The operation couldn’t be completed. (TessExtensions.StringReplacementError error 0.)");
}

QString StringReplacementError::failureReason() const {
    return QStringLiteral("More input strings (%1) given than replacement strings (%2).")
        .arg(m_elementCount)
        .arg(m_replacementCount);
}

} // namespace TessExtensions
