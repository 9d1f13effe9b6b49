#pragma once

#include "session_core/database/CaptureFile.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/Shot.h"
#include "tokens/token_naming/TokenContext.h"

#include <QString>
#include <optional>

namespace Keelstone {

// What a document's patterns render from: one shot, optionally one capture file, the name of
// the output pattern being rendered and the document's name, and whether the session tokens
// render as plain text or as pieces of a regular expression.
//
// The field names are what the typed and flag lookups answer to ("shot", "captureFile",
// "outputPatternName", "documentName", "renderTokenRegex"); the text lookups answer the keys
// of keyValue().
class KeelstoneContent final : public Quillmark::TokenContext {
public:
    KeelstoneContent(Shot shot, std::optional<CaptureFile> capture = std::nullopt,
                     std::optional<QString> pattern = std::nullopt,
                     std::optional<QString> documentName = std::nullopt, bool renderTokenRegex = false);
    // The output pattern's name becomes outputPatternName.
    KeelstoneContent(Shot shot, std::optional<CaptureFile> capture, const MatchingPattern& pattern,
                     std::optional<QString> documentName, bool renderTokenRegex);

    Shot shot;
    std::optional<CaptureFile> captureFile;
    std::optional<QString> outputPatternName;
    std::optional<QString> documentName;
    bool renderTokenRegex = false;

    // The text under a key, exact and case-sensitive: "shotName", "shotNickname",
    // "shotSetList", "Filename", "ParentFolder", "SessionPath", "captureFileExtension",
    // "OutputPattern", "DocName". Absent for any other key, and for the file keys without a
    // capture file.
    std::optional<QString> keyValue(const QString& key) const;

    // The capture file's "Rating" (the star rating in decimal) or "ColorTag" (the tag's name);
    // "" for any other key or without a capture file.
    QString metadataValue(const QString& key) const;

    QString string(const QString& key) const override;
    QString string(const QString& key, const std::function<QString()>& defaultValue) const override;

protected:
    std::vector<Quillmark::NamedField> namedFields() const override;
    std::optional<QVariant> storedValue(const QString& key) const override;
};

// The name of the folder that holds the file at a path relative to the capture folder; "/"
// for a file directly in the capture folder.
QString parentFolderName(const QString& relativePath);

// The path of the folder that holds the file, with a leading "/" and no trailing one; "" for
// a file directly in the capture folder.
QString sessionFolderPath(const QString& relativePath);

} // namespace Keelstone
