/*
 * Implements the lookups of KeelstoneContent. Text keys resolve through keyValue, where shot,
 * pattern and document keys work without a capture file and file keys need one. The two string()
 * overloads and metadataValue build on that lookup. namedFields and storedValue expose the same
 * fields under the names kept in the constants below, with storedValue answering one key without
 * building the whole list. Path helpers derive folder names from a path relative to the capture
 * folder.
 */
#include "session_core/tokens/KeelstoneContent.h"

#include <QStringList>

namespace Keelstone {

namespace {

// These names are shared by namedFields and storedValue so that both answer to the same keys.
const QString shotField = QStringLiteral("shot");
const QString captureFileField = QStringLiteral("captureFile");
const QString outputPatternNameField = QStringLiteral("outputPatternName");
const QString documentNameField = QStringLiteral("documentName");
const QString renderTokenRegexField = QStringLiteral("renderTokenRegex");

// An absent text becomes an invalid QVariant rather than an empty string.
QVariant optionalText(const std::optional<QString>& text) {
    return text ? QVariant(*text) : QVariant();
}

// The folders above the file, outermost first.
QStringList folderComponents(const QString& relativePath) {
    // SkipEmptyParts drops leading, trailing and doubled slashes, so "/A//B/x.IIQ" gives ["A",
    // "B", "x.IIQ"]. The last part is taken to be the file name and removed. An empty path gives
    // an empty list and nothing is removed.
    QStringList components = relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!components.isEmpty()) {
        components.removeLast();
    }
    return components;
}

} // namespace

KeelstoneContent::KeelstoneContent(Shot shot, std::optional<CaptureFile> capture,
                                   std::optional<QString> pattern, std::optional<QString> documentName,
                                   bool renderTokenRegex)
    : shot(std::move(shot))
    , captureFile(std::move(capture))
    , outputPatternName(std::move(pattern))
    , documentName(std::move(documentName))
    , renderTokenRegex(renderTokenRegex) {}

KeelstoneContent::KeelstoneContent(Shot shot, std::optional<CaptureFile> capture,
                                   const MatchingPattern& pattern, std::optional<QString> documentName,
                                   bool renderTokenRegex)
    : KeelstoneContent(std::move(shot), std::move(capture), pattern.name, std::move(documentName),
                       renderTokenRegex) {}

QString parentFolderName(const QString& relativePath) {
    const QStringList folders = folderComponents(relativePath);
    // "A/B/x.IIQ" gives "B", and "x.IIQ" gives "/".
    return folders.isEmpty() ? QStringLiteral("/") : folders.last();
}

QString sessionFolderPath(const QString& relativePath) {
    const QStringList folders = folderComponents(relativePath);
    // "A/B/x.IIQ" gives "/A/B", and "x.IIQ" gives "".
    return folders.isEmpty() ? QString() : QLatin1Char('/') + folders.join(QLatin1Char('/'));
}

std::optional<QString> KeelstoneContent::keyValue(const QString& key) const {
    // Shot, pattern and document keys are checked before the capture file test, so they answer
    // without a file. Unknown keys fall through to nullopt.
    if (key == u"shotName") {
        return shot.name;
    }
    if (key == u"shotNickname") {
        return shot.nickname;
    }
    if (key == u"shotSetList") {
        return shot.setList;
    }
    if (key == u"OutputPattern") {
        return outputPatternName;
    }
    if (key == u"DocName") {
        return documentName;
    }
    if (!captureFile) {
        return std::nullopt;
    }
    if (key == u"Filename") {
        return captureFile->filename();
    }
    if (key == u"ParentFolder") {
        return parentFolderName(captureFile->path);
    }
    if (key == u"SessionPath") {
        return sessionFolderPath(captureFile->path);
    }
    if (key == u"captureFileExtension") {
        return captureFile->pathExtension();
    }
    return std::nullopt;
}

QString KeelstoneContent::metadataValue(const QString& key) const {
    if (!captureFile) {
        return {};
    }
    if (key == u"Rating") {
        // The star rating as decimal digits, for example 3 gives "3".
        return QString::number(captureFile->starRating);
    }
    if (key == u"ColorTag") {
        return description(captureFile->colorTag);
    }
    return {};
}

QString KeelstoneContent::string(const QString& key) const {
    return keyValue(key).value_or(QString());
}

QString KeelstoneContent::string(const QString& key, const std::function<QString()>& defaultValue) const {
    if (std::optional<QString> value = keyValue(key)) {
        return *value;
    }
    // The default is used only when the key is absent; a present empty value is returned as is.
    return defaultValue ? defaultValue() : QString();
}

std::vector<Quillmark::NamedField> KeelstoneContent::namedFields() const {
    return {
        {shotField, QVariant::fromValue(shot)},
        {captureFileField, captureFile ? QVariant::fromValue(*captureFile) : QVariant()},
        {outputPatternNameField, optionalText(outputPatternName)},
        {documentNameField, optionalText(documentName)},
        {renderTokenRegexField, QVariant(renderTokenRegex)},
    };
}

// The same answers as scanning namedFields(), without copying every field for each lookup:
// every token rendering asks for the flag.
std::optional<QVariant> KeelstoneContent::storedValue(const QString& key) const {
    if (key == renderTokenRegexField) {
        return QVariant(renderTokenRegex);
    }
    if (key == shotField) {
        return QVariant::fromValue(shot);
    }
    if (key == captureFileField) {
        return captureFile ? std::optional<QVariant>(QVariant::fromValue(*captureFile)) : std::nullopt;
    }
    if (key == outputPatternNameField) {
        return outputPatternName ? std::optional<QVariant>(*outputPatternName) : std::nullopt;
    }
    if (key == documentNameField) {
        return documentName ? std::optional<QVariant>(*documentName) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace Keelstone
