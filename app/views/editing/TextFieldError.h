#pragma once

#include <QString>
#include <cstdint>

namespace Tessery {

// Why a text edit of a stored record could not be saved: the SQLite extended result
// code of the failure and the text that was to be stored; for a full or failing disk,
// what is wrong with it and what to do, which trying again would not mend.
struct TextFieldError {
    std::int32_t resultCode = 1;
    QString newValue;
    QString failureReason = {};
    QString recoverySuggestion = {};

    // The alert's text: the unique-name message for SQLITE_CONSTRAINT_UNIQUE alone,
    // the generic one for every other failure.
    QString errorDescription() const;
};

} // namespace Tessery
