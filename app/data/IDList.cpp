/*
 * Builds an SQL IN condition from integer ids written as decimal numbers; for example, ("id", {4,
 * 9}) gives "id IN (4, 9)".
 */
#include "app/data/IDList.h"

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

} // namespace Tessery
