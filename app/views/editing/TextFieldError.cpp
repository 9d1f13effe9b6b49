/*
 * Chooses the alert text for a failed text edit: a unique-constraint failure names the rejected
 * value, and every other result code gets a generic retry message.
 */
#include "app/views/editing/TextFieldError.h"

#include <QCoreApplication>

namespace Tessery {

namespace {

// SQLite's extended result code for a unique-constraint failure.
constexpr std::int32_t constraintUnique = 2067;

} // namespace

QString TextFieldError::errorDescription() const {
    if (resultCode == constraintUnique) {
        return QCoreApplication::translate(
                   "DBTextField", "The name \"%1\" is already taken. Please choose a different name.")
            .arg(newValue);
    }
    return QCoreApplication::translate("DBTextField", "The record could not be saved, please try again.");
}

} // namespace Tessery
