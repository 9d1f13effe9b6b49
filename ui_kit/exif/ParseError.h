#pragma once

#include "platform/core/Error.h"

namespace Stopwise {

// Why a text did not read as a value. The errors carry no text of their own: the
// callers show their own message for a field that does not read.
enum class ParseFailure { couldNotParse, emptyString, negativeNumber };

// Base of the formats' parse errors; each format throws its own subclass so that
// callers can tell them apart.
class ParseError : public Platform::Error {
public:
    explicit ParseError(ParseFailure failure)
        : m_failure(failure) {}
    ParseFailure failure() const { return m_failure; }
    bool operator==(ParseFailure failure) const { return m_failure == failure; }

private:
    ParseFailure m_failure;
};

} // namespace Stopwise
