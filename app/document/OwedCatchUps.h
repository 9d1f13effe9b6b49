#pragma once

#include "platform/volumes/VolumeIdentity.h"

#include <QDateTime>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <optional>

namespace Tessery {

class StorageCoordinator;

// What this machine knows of a document's capture folder between its opens, as the
// document stood when it was last saved here: the moment from which the files there are
// owed a reading, and the evidence of the folder its rows were counted in (the folder by
// its disk's identity and its own, and the last row counted there). A save can hold a
// document that has not caught up (monitoring off, a catch-up still running, the folder
// away or another card at its path), so the document file's time says nothing of it.
// Kept with the application, one small file per document file in the user's state folder,
// never in the document file. Any thread but main: the reads and writes block on the disk.
namespace OwedCatchUps {

// "Tessery/Catch-ups" in the user's state folder ($XDG_STATE_HOME, else ~/.local/state).
QString folder();

// A document file as its state is kept: its document identifier and the file itself,
// by its disk's identity and inode where the disk keeps inodes, else by its resolved
// path. Copies of one document (the same identifier) are files of their own, each with
// its own state; a file moved on its disk keeps it; a save, which puts a new file in the
// old one's place, keeps it anew under the new file (see keep()).
struct DocumentFile {
    QUuid document;
    QString key;
    friend bool operator==(const DocumentFile&, const DocumentFile&) = default;
};
// The document file at `path` (links followed); none when nothing is there. Blocks.
std::optional<DocumentFile> fileAt(const QUuid& document, const QString& path);

// Where the state of `file` is kept, and where a document's moment was kept by its
// identifier alone before each file kept its own.
QString pathOf(const DocumentFile& file);
QString pathOf(const QUuid& document);

struct Owed {
    // The moment from which the capture folder's files are owed a reading.
    QDateTime since;
    // The folder the counted rows were counted in; none when no row was counted in a
    // folder proven by its identity.
    std::optional<Platform::FolderIdentity> countedIn;
    // Rows up to this id are evidence of that folder; those after it were counted as
    // they arrived in another folder at its path. None: every row is.
    std::optional<std::int64_t> countedUpTo;
};

// What was kept for `file`; none when nothing was kept here, or what was kept cannot be
// read (logged). Whatever lies at its path (a pipe, a folder) is never waited on. A file
// without a state of its own (a copy made since, or a document kept by its identifier
// alone before) is owed from the earliest moment kept for any file of its document, and
// knows nothing of the folder counted in.
std::optional<Owed> kept(const DocumentFile& file);
// Keeps `owed` for `file` whole, in place of what was kept, or throws Platform::Error
// leaving what was kept as it was. `replaced`, another file of the document whose state
// this one's replaces (the file a save put this one in place of), is forgotten.
void keep(const DocumentFile& file, const Owed& owed, const std::optional<DocumentFile>& replaced = {});

// The moment from which `watcher` (none: no capture folder is watched) leaves its
// folder's files owed a reading, told at `now`: the catch-up it has not finished or
// owes, when its watch ended, when the events it has not written began to wait, else
// now; a second early, so that a file written in the same instant is read again
// rather than missed. A catch-up owed from no moment owes every file.
QDateTime owedBy(const StorageCoordinator* watcher, const QDateTime& now);

} // namespace OwedCatchUps

} // namespace Tessery
