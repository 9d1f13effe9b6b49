#pragma once

#include "platform/documents/DocumentConfiguration.h"

#include <QString>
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
};

} // namespace Platform
