#pragma once

#include <QString>

namespace Platform {

// What the system refused (an errno), as an alert says it to someone who is not a
// programmer: the cause in plain words, then what to do. The system's own words ("Read-
// only file system") are for the log.
enum class SystemAccess {
    // Reading a file or looking into a folder.
    read,
    // Writing a file, or making one or a folder.
    write,
};

// The cause as a sentence ("You don’t have permission to read it."), of the file or
// folder the alert has just named.
QString systemReason(int error, SystemAccess access);
// The cause as it reads inside a sentence ("you don’t have permission to read it").
QString systemCause(int error, SystemAccess access);
// What to do about it, a sentence.
QString systemSuggestion(int error, SystemAccess access);

} // namespace Platform
