#pragma once

#include "platform/core/Error.h"

namespace Stopwise {

// A stored format or lens value that cannot be read back.
class DataCorruptedError : public Platform::Error {
public:
    using Platform::Error::Error;
};

class TypeMismatchError : public Platform::Error {
public:
    using Platform::Error::Error;
};

} // namespace Stopwise
