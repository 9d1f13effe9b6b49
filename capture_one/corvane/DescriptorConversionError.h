#pragma once

#include "platform/core/Error.h"

namespace Corvane {

// A value that has no descriptor form: an integer beyond 32 bits (refused rather
// than truncated) or a byte string.
class DescriptorConversionError : public Platform::Error {
public:
    static DescriptorConversionError integerOutOfRange(qint64 value);
    static DescriptorConversionError noDescriptorForm(const QString& typeName);

private:
    using Platform::Error::Error;
};

} // namespace Corvane
