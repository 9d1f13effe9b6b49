#pragma once

#include <QString>

namespace Tessery {

// A file content type: its reverse-DNS identifier, the file-name extension that
// files of the type carry, and its MIME type.
struct ContentType {
    QString identifier;
    QString preferredFilenameExtension;
    QString mimeType;

    // The document type of shotlists.
    static const ContentType& shotlist();
    // Markdown text, the third report export.
    static const ContentType& markdown();
    static const ContentType& commaSeparatedText();
    static const ContentType& tabSeparatedText();

    friend bool operator==(const ContentType&, const ContentType&) = default;
};

} // namespace Tessery
