#pragma once

#include "platform/core/Error.h"

#include <cstdint>

namespace TessExtensions {

// Fewer replacement texts than input texts in a batch replacement.
class StringReplacementError : public Platform::Error {
public:
    enum class Case { tooManyElements };

    static StringReplacementError tooManyElements(std::int64_t elementCount, std::int64_t replacementCount);

    Case errorCase() const { return Case::tooManyElements; }
    std::int64_t elementCount() const { return m_elementCount; }
    std::int64_t replacementCount() const { return m_replacementCount; }

    // What failed and why, in plain words; the counts are in the failure reason.
    QString description() const override;
    // "More input strings (3) given than replacement strings (2)."
    QString failureReason() const override;

private:
    StringReplacementError(std::int64_t elementCount, std::int64_t replacementCount);

    std::int64_t m_elementCount;
    std::int64_t m_replacementCount;
};

} // namespace TessExtensions
