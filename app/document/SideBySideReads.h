#pragma once

#include "platform/concurrency/ThreadRole.h"
#include "platform/sql/Configuration.h"
#include "platform/sql/Database.h"

#include <QString>
#include <exception>
#include <functional>
#include <vector>

namespace Tessery {

using SideBySideRead = std::function<void(Platform::Sql::Database&)>;

// Makes each of `reads` once on read-only connections of their own to the database at
// `path`, opened with `configuration`, at most `connections` of them at a time, and
// returns when every read has ended: what each read threw, in the reads' order (null
// for one that ended well), so the caller takes the findings in an order of its own.
// Nothing may write the database meanwhile. Throws what opening a connection throws.
// A read not begun once the caller's work is stopped (Platform::currentStopToken)
// throws Keelstone::OperationCancelled, as does one the stop interrupts.
// Each read touches only what is its own: reads run on several threads at once.
// `ended` is called with each read's place in `reads` as it ends, on the thread that
// made it.
std::vector<std::exception_ptr> readSideBySide(const QString& path,
                                               Platform::Sql::Configuration configuration,
                                               const std::vector<SideBySideRead>& reads, unsigned connections,
                                               const std::function<void(std::size_t)>& ended = {})
    EXCLUDES(Platform::mainThread);

} // namespace Tessery
