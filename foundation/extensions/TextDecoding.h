#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace TessExtensions {

// The bytes as UTF-8, absent when they are not valid UTF-8 (a byte-order mark is kept as text).
std::optional<QString> decodingUtf8(const QByteArray& bytes);

// The bytes as UTF-8 with every ill-formed sequence replaced by U+FFFD; never fails.
QString decodingUtf8Repairing(const QByteArray& bytes);

} // namespace TessExtensions
