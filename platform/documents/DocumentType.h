#pragma once

#include "platform/documents/DocumentConfiguration.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace Platform {

class Document;

// The kind of document the controller makes: its content type, the file-name
// extension it prefers and the two ways a document comes to be.
struct DocumentType {
    QString identifier;
    // Without the full stop, as in "shotlist".
    QString preferredExtension;
    // Both may throw; the controller passes the error on.
    std::function<std::unique_ptr<Document>()> makeNew;
    std::function<std::unique_ptr<Document>(const ReadConfiguration&)> makeFromFile;
    // Where the locks of open files live (DocumentLock), the same folder for every
    // process of the user; empty: files are not locked against other processes.
    QString lockFolder;
    // Files beside a document's file that hold part of what it reads, by the suffix
    // they add to its name (SQLite's write-ahead log, "-wal"): another program's change
    // may live in one of them alone, so their versions are part of the file's.
    QStringList companionSuffixes;
};

} // namespace Platform
