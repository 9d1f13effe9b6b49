#pragma once

#include <QStringList>

class QApplication;

namespace Tessery {

// Everything `main` does once the QApplication exists: the appearance, start-up, the
// document windows for `files` (a new document when none is given) and the event loop.
// Returns the process's exit code; a failed start-up prints its message, opens no
// window and returns 1. When Tessery already runs for this user, `files` go to that
// process instead and this one returns 0 at once.
int runApplication(QApplication& app, const QStringList& files);

} // namespace Tessery
