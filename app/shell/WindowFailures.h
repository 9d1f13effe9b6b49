#pragma once

#include "app/shell/ShellSide.h"

#include <QString>
#include <exception>

class QWidget;

namespace Tessery {

class FailurePresenter;

// The shell's side of a window's one voice, for the windows and sheets it owns itself:
// it reaches the presenter of the document window a widget is in through that window.
// Views never look for theirs; they are handed it in their ViewContext.
namespace WindowFailures {

// The presenter of the document window `widget` is in (a sheet's too); nullptr when none.
FailurePresenter* presenterOf(const QWidget* widget);

// What `within`'s window asked for did not happen: told through its presenter over
// `within`'s own window (a sheet when it asked), or in an untitled alert over `within`
// when it is shown outside a document window.
void tell(QWidget* within, const QString& message, const QString& reason,
          const QString& suggestion = QString());
// A request the user made anew (a save, an open, an export) that did not happen: told
// however often it was told before.
void tellAnew(QWidget* within, const QString& message, const QString& reason,
              const QString& suggestion = QString());
void tellAnew(QWidget* within, const QString& message, const std::exception_ptr& error);

} // namespace WindowFailures

} // namespace Tessery
