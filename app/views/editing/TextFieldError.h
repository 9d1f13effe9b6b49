#pragma once

#include <QString>
#include <cstdint>

namespace Tessery {

// Why a text edit of a stored record could not be saved: the SQLite extended result
// code of the failure and the text that was to be stored.
struct TextFieldError {
    std::int32_t resultCode = 1;
    QString newValue;

    // The alert's text: the unique-name message for SQLITE_CONSTRAINT_UNIQUE alone,
    // the generic one for every other failure.
    QString errorDescription() const;
};

} // namespace Tessery
