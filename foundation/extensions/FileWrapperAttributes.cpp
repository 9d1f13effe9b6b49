/*
 * Converts between extended attributes kept in a file-wrapper attribute map and the user extended
 * attributes of a file on disk. Changes to one name read the whole inner map, edit the copy, and
 * store it back.
 */
#include "foundation/extensions/FileWrapperAttributes.h"

#include "foundation/extensions/ExtendedAttributes.h"

namespace TessExtensions {

QVariantMap extendedAttributes(const QVariantMap& fileAttributes) {
    const auto found = fileAttributes.constFind(fileExtendedAttributesKey);
    // Only a real QVariantMap counts; a value that would merely convert to one is treated as
    // absent.
    if (found == fileAttributes.constEnd() || found->metaType() != QMetaType::fromType<QVariantMap>()) {
        return {};
    }
    return found->toMap();
}

void setExtendedAttributes(QVariantMap& fileAttributes, const QVariantMap& attributes) {
    fileAttributes.insert(fileExtendedAttributesKey, attributes);
}

std::optional<QVariant> readExtendedAttribute(const QVariantMap& fileAttributes, const QString& key) {
    const QVariantMap attributes = extendedAttributes(fileAttributes);
    const auto found = attributes.constFind(key);
    if (found == attributes.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

void setExtendedAttribute(QVariantMap& fileAttributes, const std::optional<QVariant>& value,
                          const QString& key) {
    // A copy is edited and stored back whole, because the map cannot be changed in place inside
    // the outer QVariant.
    QVariantMap attributes = extendedAttributes(fileAttributes);
    if (value) {
        attributes.insert(key, *value);
    } else {
        attributes.remove(key);
    }
    setExtendedAttributes(fileAttributes, attributes);
}

QVariantMap readFileWrapperAttributes(const QString& path) {
    QVariantMap attributes;
    for (const QString& name : listExtendedAttributes(path)) {
        // Every value is stored as raw bytes. The first name whose read fails throws, and nothing
        // is returned.
        attributes.insert(name, extendedAttribute(path, name));
    }
    QVariantMap fileAttributes;
    setExtendedAttributes(fileAttributes, attributes);
    return fileAttributes;
}

void writeFileWrapperAttributes(const QVariantMap& fileAttributes, const QString& path) {
    const QVariantMap attributes = extendedAttributes(fileAttributes);
    // Names are written in the map's key order. A failing write throws and leaves the later names
    // unwritten.
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it) {
        if (it->metaType() == QMetaType::fromType<QByteArray>()) {
            setExtendedAttribute(path, it->toByteArray(), it.key());
        } else if (it->metaType() == QMetaType::fromType<QString>()) {
            setExtendedAttribute(path, it->toString(), it.key());
        }
    }
}

} // namespace TessExtensions
