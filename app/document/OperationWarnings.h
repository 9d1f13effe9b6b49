#pragma once

#include "app/document/WorkerSide.h"

#include <QString>
#include <exception>

namespace Tessery {

// Where the worker's rooms tell the user of the document's window what became of an
// operation the user started; the worker announces each on the main thread. Any thread.
class OperationWarnings {
public:
    // An operation failed or left something out: `message` says what, `reason` why. The
    // error's description becomes the reason; a cancelled operation tells nothing, since
    // the window that started it has gone.
    virtual void warnUser(const QString& message, const QString& reason = QString()) = 0;
    virtual void warnUser(const QString& message, const std::exception_ptr& error) = 0;
    // As warnUser, but a message told once is not told again while the document is open:
    // for what every comparison of the capture folder finds again.
    virtual void warnUserOnce(const QString& message, const QString& reason = QString()) = 0;
    // What failed with `message` was asked for anew, so that its next failure is told again
    // (the window tells each source once until then).
    virtual void warningPassed(const QString& message) = 0;
    // What an earlier warning with `message` told no longer holds.
    virtual void warnUserResolved(const QString& message, const QString& resolution,
                                  const QString& reason = QString()) = 0;

protected:
    OperationWarnings() = default;
    OperationWarnings(const OperationWarnings&) = default;
    OperationWarnings& operator=(const OperationWarnings&) = default;
    ~OperationWarnings() = default;
};

} // namespace Tessery
