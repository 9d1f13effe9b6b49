#pragma once

#include <QByteArray>
#include <QVariant>
#include <optional>

namespace Platform {

// Reads an XML property list: dict becomes QVariantMap, array QVariantList, string
// QString, integer qlonglong, real double, true/false bool, date QDateTime, data
// QByteArray. None when the document is not a well-formed property list.
std::optional<QVariant> readPropertyList(const QByteArray& xml);

} // namespace Platform
