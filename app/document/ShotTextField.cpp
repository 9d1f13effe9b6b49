/*
 * Maps each editable shot text field to the column that writes it, and turns a failed save into
 * alert text.
 */
#include "app/document/ShotTextField.h"

#include "app/data/TextColumns.h"
#include "platform/sql/DatabaseError.h"

#include <sqlite3.h>

namespace Tessery {

TextColumn<Keelstone::Shot> shotTextColumn(ShotTextField field) {
    using Keelstone::Shot;
    switch (field) {
    case ShotTextField::setList:
        return TextColumn<Shot>::optional(Shot::Columns::setList, &Shot::setList);
    case ShotTextField::name:
        return TextColumns::shotName();
    case ShotTextField::nickname:
        return TextColumns::shotNickname();
    }
    // Reached only for a value outside the enumeration, such as one cast from an integer.
    return TextColumns::shotName();
}

void setShotText(Keelstone::Shot& shot, ShotTextField field, const QString& text) {
    shotTextColumn(field).write(shot, text);
}

QString shotTextSaveFailure(const std::exception_ptr& error, const QString& text) {
    try {
        // The exception is rethrown only to learn its type. Only a unique or primary key conflict
        // names the taken text; every other failure gets the general message.
        std::rethrow_exception(error);
    } catch (const Platform::Sql::DatabaseError& failure) {
        if (failure.extendedResultCode() == SQLITE_CONSTRAINT_UNIQUE ||
            failure.extendedResultCode() == SQLITE_CONSTRAINT_PRIMARYKEY) {
            return QStringLiteral("The name \"%1\" is already taken. Please choose a different name.")
                .arg(text);
        }
    } catch (...) {
    }
    return QStringLiteral("The record could not be saved, please try again.");
}

} // namespace Tessery
