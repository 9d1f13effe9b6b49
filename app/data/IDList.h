#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace Tessery {

// "expression IN (1, 2, 3)": ids are integers, so they go into the statement as
// numbers, never as text from outside.
QString idInList(const QString& expression, const std::vector<std::int64_t>& ids);

} // namespace Tessery
