#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

namespace TessExtensions {

// The extended attributes as they travel in a file wrapper's file attributes: a map from attribute
// name to value under the key "NSFileExtendedAttributes". Nothing here touches the disk except
// readFileWrapperAttributes and writeFileWrapperAttributes, which carry them to and from a file.
inline const QString fileExtendedAttributesKey = QStringLiteral("NSFileExtendedAttributes");

// The map under the key; empty when the key is absent or holds something else.
QVariantMap extendedAttributes(const QVariantMap& fileAttributes);
// Stores the whole map under the key (also an empty one); every other attribute stays.
void setExtendedAttributes(QVariantMap& fileAttributes, const QVariantMap& attributes);

// The value under the name, or absent.
std::optional<QVariant> readExtendedAttribute(const QVariantMap& fileAttributes, const QString& key);

// The value under the name when it holds exactly T (no conversion), else absent.
template <class T>
std::optional<T> readExtendedAttribute(const QVariantMap& fileAttributes, const QString& key) {
    const auto value = readExtendedAttribute(fileAttributes, key);
    if (!value || value->metaType() != QMetaType::fromType<T>()) {
        return std::nullopt;
    }
    return value->value<T>();
}

// Sets the name to the value, or removes the name when given nothing.
void setExtendedAttribute(QVariantMap& fileAttributes, const std::optional<QVariant>& value,
                          const QString& key);

// A file's user extended attributes as file-wrapper attributes (values as bytes). Throws
// ExtendedAttributeError when the attributes cannot be listed or read.
QVariantMap readFileWrapperAttributes(const QString& path);
// Writes every byte or text value of the wrapper's extended attributes to the file (text as UTF-8);
// other value types are skipped. Throws ExtendedAttributeError.
void writeFileWrapperAttributes(const QVariantMap& fileAttributes, const QString& path);

} // namespace TessExtensions
