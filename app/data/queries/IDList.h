#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace Tessery {

// "expression IN (1, 2, 3)": ids are integers, so they go into the statement as
// numbers, never as text from outside.
QString idInList(const QString& expression, const std::vector<std::int64_t>& ids);

// "column IN (…)" for the shots' ids, "OR column IS NULL" for an absent one (the files
// without a shot); nullopt when the list holds neither.
std::optional<QString> shotInList(const QString& column,
                                  const std::vector<std::optional<std::int64_t>>& shots);

} // namespace Tessery
