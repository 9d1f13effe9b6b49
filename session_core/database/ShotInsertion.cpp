/*
 * Builds an INSERT statement for a shot from its encoded columns and runs it with OR IGNORE.
 * shotInsertStatement appends each value to the caller's arguments in the same order as the column
 * list, so placeholders and values line up; insertShotIgnoringConflicts starts from empty
 * arguments and reads the change count afterwards.
 */
#include "session_core/database/ShotInsertion.h"

#include "platform/sql/Record.h"

namespace Keelstone {

QString shotInsertStatement(const Shot& shot, const QString& conflict,
                            Platform::Sql::StatementArguments& arguments) {
    QStringList columns;
    QStringList placeholders;
    const Platform::Sql::PersistenceContainer container = Platform::Sql::encodedValues(shot);
    for (const auto& [column, value] : container.values()) {
        // An id encoded as NULL is left out so that the database picks one; the name match ignores
        // case.
        if (column.compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0 && value.isNull()) {
            continue;
        }
        columns << Platform::Sql::quoteIdentifier(column);
        placeholders << QStringLiteral("?");
        arguments.append(value);
    }
    // `conflict` brings its own trailing space: "OR IGNORE " gives "INSERT OR IGNORE INTO", an
    // empty one "INSERT INTO".
    return QStringLiteral("INSERT %1INTO %2 (%3) VALUES (%4)")
        .arg(conflict, Platform::Sql::quoteIdentifier(Shot::databaseTableName),
             columns.join(QStringLiteral(", ")), placeholders.join(QStringLiteral(", ")));
}

bool insertShotIgnoringConflicts(Platform::Sql::Database& db, const Shot& shot) {
    Platform::Sql::StatementArguments arguments;
    const QString sql = shotInsertStatement(shot, QStringLiteral("OR IGNORE "), arguments);
    db.cachedStatement(sql).execute(arguments);
    // A conflicting name inserts no row, so the count is 0 and the result false.
    return db.changesCount() > 0;
}

} // namespace Keelstone
