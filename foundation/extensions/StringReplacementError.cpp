/*
 * Error for a batch replacement that has more input texts than replacement texts. The private
 * constructor is reached only through tooManyElements(), and both counts are kept for
 * failureReason().
 */
#include "foundation/extensions/StringReplacementError.h"

namespace TessExtensions {

StringReplacementError::StringReplacementError(std::int64_t elementCount, std::int64_t replacementCount)
    : m_elementCount(elementCount)
    , m_replacementCount(replacementCount) {}

StringReplacementError StringReplacementError::tooManyElements(std::int64_t elementCount,
                                                               std::int64_t replacementCount) {
    return StringReplacementError(elementCount, replacementCount);
}

QString StringReplacementError::description() const {
    return QStringLiteral(
        "The texts couldn’t be replaced because there are fewer replacement texts than texts to change.");
}

QString StringReplacementError::failureReason() const {
    // Each arg() fills the lowest marker left, so the element count goes to %1 and the replacement
    // count to %2.
    return QStringLiteral("More input strings (%1) given than replacement strings (%2).")
        .arg(m_elementCount)
        .arg(m_replacementCount);
}

} // namespace TessExtensions
