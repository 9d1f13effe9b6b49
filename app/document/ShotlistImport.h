#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

namespace Tessery {

// Makes an opened document's working copy: this version's own tables, views and
// indexes at the migrations the user's file records, filled with the file's rows
// table by table. Those rows fit this version's constraints: SQLite checks each as it
// comes or, for a table the file declares exactly as this version does (its indexes
// included), copies the stored records as they are, and the copy is checked after.
// Every index of the copy holds what its rows make: one the file holds is kept only where
// it agrees with them entry for entry, in its order, and is made again otherwise. Nothing
// else the file carries (its views, other indexes, triggers, checks, defaults, conflict
// clauses, collations) enters the copy or is ever run. The file is never written: its
// rows are read in one read transaction, under SQLite's locks, through a read-only
// connection with triggers off; where those locks cannot be taken, the read is proven
// one moment of the file by the marks any write changes (ReadMoment), and made again
// when something wrote it meanwhile. The migrations the file lacks run afterwards, as
// the document's worker prepares the copy.
namespace ShotlistImport {

struct Outcome {
    // What the file carries besides this version's schema and is left out, each as
    // "<type> <name>" ("index byRating"), sorted.
    QStringList leftOut;
    // Whether the file's schema was this version's own, entry for entry, and its pages
    // were copied as they are rather than its rows one table at a time.
    bool pagesCopied = false;
    // Output files (rows of outputFile) whose capture file or pattern the file no longer
    // holds: derived rows that belong to no shot, kept as they are.
    std::int64_t outputFilesReferringToNothing = 0;
    // Whether an index of the file disagreed with its rows and was made again from them.
    bool indexesMadeAgain = false;
    // Capture files whose shot the file no longer holds: files of no shot in the copy.
    std::int64_t captureFilesOfShotsGone = 0;
};

// Fills `workingCopy` (an empty file) from the shotlist at `file`. Throws
// ShotlistDocumentError: notAShotlist for a file that is no shotlist database;
// newerVersion when it records migrations this version does not know; unknownParts
// when it holds tables or columns this version does not know (a save would lose their
// rows); incomplete when tables or columns this version needs are missing;
// changedOutside when rows do not fit this version's constraints (or break a UNIQUE
// index: the file is damaged), refer to rows the file lacks (but for output files,
// which are kept and counted, and capture files of shots that are gone, which the copy
// holds as files of no shot, counted) or a column is computed rather than stored;
// unreadableValues when rows hold values this version's records cannot read (a window
// would show fewer rows than the file holds);
// lockedByAnotherProgram while another program holds the file locked beyond a few
// seconds, or keeps changing a file read without SQLite's locks each time it is read;
// unfinishedChange when a crashed program left a journal only a writer can undo;
// unreadableWhereItIs when another program's log can be read only by making a file
// where nothing can be written. Other failures throw Platform::Sql::DatabaseError.
// The copy takes the file's text encoding.
// Both files are read and written through the SQLite file system named `vfs` (SQLite's
// default when empty).
Outcome fill(const QString& file, const QString& workingCopy, const QString& vfs = QString());

} // namespace ShotlistImport

} // namespace Tessery
