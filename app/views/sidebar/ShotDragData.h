#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

class QMimeData;

namespace Tessery::ShotDragData {

// The private type a shot row drags: the shot's id in decimal digits. Only drags that
// carry it move shots, so text dropped from another application changes nothing.
inline const QString mimeType = QStringLiteral("application/x-tessery-shot-id");

// The drag of one shot: the private type, and the same digits as plain UTF-8 text for
// other applications.
std::unique_ptr<QMimeData> make(std::int64_t shotID);

// Whether the drag came from a shot row of this application.
bool carriesShot(const QMimeData& data);

// The id of a dropped shot: the private type's text read as a decimal integer.
std::optional<std::int64_t> shotID(const QMimeData& data);

// A decimal integer: an optional sign and one or more digits 0-9, nothing else, within
// the signed 64-bit range.
std::optional<std::int64_t> parseShotID(const QString& text);

} // namespace Tessery::ShotDragData
