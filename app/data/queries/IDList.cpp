/*
 * Builds SQL conditions that test a column against a list of integer ids, with a variant that also
 * matches NULL for absent shots.
 */
#include "app/data/queries/IDList.h"

#include <QStringList>

namespace Tessery {

QString idInList(const QString& expression, const std::vector<std::int64_t>& ids) {
    QStringList numbers;
    numbers.reserve(qsizetype(ids.size()));
    for (const std::int64_t id : ids) {
        numbers << QString::number(id);
    }
    return expression + QStringLiteral(" IN (") + numbers.join(QStringLiteral(", ")) + QLatin1Char(')');
}

std::optional<QString> shotInList(const QString& column,
                                  const std::vector<std::optional<std::int64_t>>& shots) {
    std::vector<std::int64_t> ids;
    // Several absent entries still add only one IS NULL term.
    bool unassigned = false;
    for (const auto& shot : shots) {
        if (shot) {
            ids.push_back(*shot);
        } else {
            unassigned = true;
        }
    }
    QStringList terms;
    if (!ids.empty()) {
        terms << idInList(column, ids);
    }
    if (unassigned) {
        terms << column + QStringLiteral(" IS NULL");
    }
    // For example, {3, nullopt, 5} gives "col IN (3, 5) OR col IS NULL"; a list with no entries
    // gives nullopt.
    if (terms.isEmpty()) {
        return std::nullopt;
    }
    return terms.join(QStringLiteral(" OR "));
}

} // namespace Tessery
