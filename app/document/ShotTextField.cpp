#include "app/document/ShotTextField.h"

#include "platform/sql/DatabaseError.h"

#include <sqlite3.h>

namespace Tessery {

void setShotText(Keelstone::Shot& shot, ShotTextField field, const QString& text) {
    const std::optional<QString> optionalText = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    switch (field) {
    case ShotTextField::setList:
        shot.setList = optionalText;
        break;
    case ShotTextField::name:
        shot.name = text;
        break;
    case ShotTextField::nickname:
        shot.nickname = optionalText;
        break;
    }
}

QString shotTextSaveFailure(const std::exception_ptr& error, const QString& text) {
    try {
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
