#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <optional>

namespace Tessery {

class StorageCoordinator;

// What this machine knows of a document's capture folder between its opens: the moment
// from which the files there are owed a reading, as the document stood when it was last
// saved here. A save can hold a document that has not caught up (monitoring off, a
// catch-up still running, the folder away), so the document file's time says nothing of
// it. Kept with the application, one small file per document identifier in the user's
// state folder, never in the document file. Any thread.
namespace OwedCatchUps {

// "Tessery/Catch-ups" in the user's state folder ($XDG_STATE_HOME, else ~/.local/state).
QString folder();
// The moment kept for `document`; none when nothing was kept here, or what was kept
// cannot be read.
std::optional<QDateTime> since(const QUuid& document);
// Keeps `moment` for `document` in place of what was kept. A failure is logged: the
// next open then goes by the document file's time, as before anything was kept.
void keep(const QUuid& document, const QDateTime& moment);

// The moment from which `watcher` (none: no capture folder is watched) leaves its
// folder's files owed a reading, told at `now`: the catch-up it has not finished or
// owes, when its watch ended, when the events it has not written began to wait, else
// now; a second early, so that a file written in the same instant is read again
// rather than missed. A catch-up owed from no moment owes every file.
QDateTime owedBy(const StorageCoordinator* watcher, const QDateTime& now);

} // namespace OwedCatchUps

} // namespace Tessery
