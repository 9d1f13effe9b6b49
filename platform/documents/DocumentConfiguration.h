#pragma once

#include "platform/documents/FileWrapper.h"

#include <QString>
#include <memory>

namespace Platform {

// What a document type is given when a document is read from a file.
struct ReadConfiguration {
    // The file as it was chosen; its path() is the user's file.
    std::shared_ptr<const FileWrapper> file;
    QString contentType;
};

// What a document is given when it is asked for the file to save.
struct WriteConfiguration {
    QString contentType;
    // The file being replaced, absent for a first save.
    std::shared_ptr<const FileWrapper> existingFile;
};

} // namespace Platform
