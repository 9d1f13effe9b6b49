#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <pugixml.hpp>

namespace Keelstone {

// Metadata files are small; anything beyond this is refused rather than read or
// inflated into memory.
inline constexpr qint64 maximumMetadataFileSize = 8 * 1024 * 1024;

// The whole content of the file at `path`. Throws MetadataFileError: the file
// system's error, or tooLarge beyond maximumMetadataFileSize.
QByteArray readMetadataFile(const QString& path);
// The same, or nullopt when there is no file at `path`.
std::optional<QByteArray> readMetadataFileIfPresent(const QString& path);

// A parsed XML document. Throws MetadataFileError (notXML) naming `name` when the
// bytes are not a well-formed document with a root element, or nest elements
// deeper than Platform::maximumXMLNesting.
std::unique_ptr<pugi::xml_document> parseXML(const QByteArray& bytes, const QString& name);

// The text value of the first node that `query` selects from the document node: an
// attribute's value, or an element's text content. nullopt when nothing is selected.
// Throws pugi::xpath_exception when the query cannot be evaluated.
std::optional<QString> firstTextValue(const pugi::xml_document& document, const pugi::xpath_query& query);

} // namespace Keelstone
