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

    QString description() const override;
    QString failureReason() const override;

private:
    StringReplacementError(std::int64_t elementCount, std::int64_t replacementCount);

    std::int64_t m_elementCount;
    std::int64_t m_replacementCount;
};

} // namespace TessExtensions
