/*
 * Gives googletest readable failure output for QString, QStringList and TokenPreset through
 * PrintTo overloads placed beside each type.
 */
#pragma once

#include "app/data/presets/TokenPreset.h"

#include <QString>
#include <QStringList>
#include <ostream>

// Readable values in test failures.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Prints ["a", "b"]: joining with quote-comma-quote and then adding the outer quotes quotes each
// item. An empty list prints as [""].
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral("\", \"")).prepend(u'"').append(u'"').toStdString() << ']';
}

namespace Tessery {
// A preset without an id prints nil in place of the number.
inline void PrintTo(const TokenPreset& preset, std::ostream* out) {
    *out << "TokenPreset(" << (preset.id ? std::to_string(*preset.id) : std::string("nil")) << ", "
         << preset.name.toStdString() << ", " << rawValue(preset.kind).toStdString() << ", "
         << preset.pattern.toStdString() << ')';
}
} // namespace Tessery
