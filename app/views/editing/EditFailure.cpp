#include "app/views/editing/EditFailure.h"

#include "platform/core/Error.h"

namespace Tessery {

bool showEditFailure(const EditOutcome& outcome, const std::function<void(const std::exception&)>& show) {
    if (!outcome.failed())
        return false;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const std::exception& error) {
        if (show)
            show(error);
    } catch (...) {
        if (show)
            show(Platform::Error(QStringLiteral("Unknown error")));
    }
    return true;
}

} // namespace Tessery
