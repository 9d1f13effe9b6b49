#pragma once

#include "app/document/worker/CatchUpConsent.h"
#include "app/document/worker/WorkerSide.h"

#include <QString>
#include <exception>

namespace Tessery {

// Where the worker's rooms tell the user of the document's window what became of an
// operation the user started, and what the capture folder's watchers and comparisons
// found; the worker announces each on the main thread. The rooms report each event as it
// happens, and only the window remembers what it told: a report is told once, until its
// source is asked anew or what it told passes. Any thread.
class OperationWarnings {
public:
    // An operation failed or left something out, or a watcher or a comparison found what
    // the user should know (again, as every comparison finds it): `message` says what,
    // `reason` why. The error's description becomes the reason; a cancelled operation
    // tells nothing, since the window that started it has gone.
    virtual void warnUser(const QString& message, const QString& reason = QString()) = 0;
    virtual void warnUser(const QString& message, const std::exception_ptr& error) = 0;
    // What the user asked for (a menu item, a button, a dialog's OK) left something out:
    // told every time it is asked for, however often it was told before.
    virtual void warnUserAsked(const QString& message, const QString& reason) = 0;
    // What failed with `message` was asked for anew, so that its next failure is told again
    // (the window tells each source once until then).
    virtual void warningPassed(const QString& message) = 0;
    // What an earlier warning with `message` told no longer holds.
    virtual void warnUserResolved(const QString& message, const QString& resolution,
                                  const QString& reason = QString()) = 0;

    // A catch-up found a folder at the capture folder's path that holds counted files but is
    // not proven the one they were counted in: the window asks the user (`text`,
    // `informativeText`) whether to count it, and answers with `consent`.
    virtual void askToCount(const QString& text, const QString& informativeText,
                            const CatchUpConsent& consent) = 0;

protected:
    OperationWarnings() = default;
    OperationWarnings(const OperationWarnings&) = default;
    OperationWarnings& operator=(const OperationWarnings&) = default;
    ~OperationWarnings() = default;
};

} // namespace Tessery
