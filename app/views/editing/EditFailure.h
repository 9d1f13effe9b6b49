#pragma once

#include "app/document/DocumentEdits.h"

#include <exception>
#include <functional>

namespace Tessery {

// How a view shows a failed edit: hands the edit's error to `show` (the view's log
// line, alert or warning) and says whether it failed. Nothing happens for a stored edit.
bool showEditFailure(const EditOutcome& outcome, const std::function<void(const std::exception&)>& show);

template <typename T>
bool showEditFailure(const EditResult<T>& result, const std::function<void(const std::exception&)>& show) {
    return showEditFailure(result.outcome, show);
}

} // namespace Tessery
