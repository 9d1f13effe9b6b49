/*
 * Turns an edit's outcome into a view's failure report: showEditFailure rethrows the stored
 * exception to hand it to a callback, and the two tell functions add the window's presenter,
 * differing in whether a repeated failure is told again.
 */
#include "app/views/editing/EditFailure.h"

#include "app/views/editing/FailurePresenter.h"
#include "platform/core/Error.h"

namespace Tessery {

bool showEditFailure(const EditOutcome& outcome, const std::function<void(const std::exception&)>& show) {
    if (!outcome.failed()) {
        return false;
    }
    try {
        std::rethrow_exception(outcome.error);
    } catch (const std::exception& error) {
        if (show) {
            show(error);
        }
    } catch (...) {
        // An exception not derived from std::exception still reaches the callback, as a generic
        // error.
        if (show) {
            show(Platform::Error(QStringLiteral("Unknown error")));
        }
    }
    return true;
}

bool tellEditFailure(const EditOutcome& outcome, FailurePresenter* presenter, QWidget* over,
                     const QString& message, const std::function<void(const std::exception&)>& log) {
    if (!showEditFailure(outcome, log)) {
        // Stored: the next refusal of the same edit is told again.
        FailurePresenter::succeeded(presenter, message);
        return false;
    }
    FailurePresenter::tell(presenter, over, message, outcome.error);
    return true;
}

bool tellRequestFailure(const EditOutcome& outcome, FailurePresenter* presenter, QWidget* over,
                        const QString& message, const std::function<void(const std::exception&)>& log) {
    if (!showEditFailure(outcome, log)) {
        FailurePresenter::succeeded(presenter, message);
        return false;
    }
    // tellAnew withdraws the message first, so a repeat of the same request is shown again rather
    // than passed over as already told.
    FailurePresenter::tellAnew(presenter, over, message, outcome.error);
    return true;
}

} // namespace Tessery
