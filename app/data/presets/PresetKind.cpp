/*
 * Maps each PresetKind to the text stored for it and back, and builds the capitalised display
 * text; presetKind matches a string against every rawValue in allPresetKinds.
 */
#include "app/data/presets/PresetKind.h"

#include <QLocale>

namespace Tessery {

QString rawValue(PresetKind kind) {
    switch (kind) {
    case PresetKind::capture:
        return QStringLiteral("capture");
    case PresetKind::output:
        return QStringLiteral("output");
    }
    return {};
}

std::optional<PresetKind> presetKind(const QString& rawValue) {
    for (const PresetKind kind : allPresetKinds) {
        if (Tessery::rawValue(kind) == rawValue) {
            return kind;
        }
    }
    return std::nullopt;
}

QString displayText(PresetKind kind) {
    const QString raw = rawValue(kind);
    // Only the first character is uppercased, so "capture" becomes "Capture".
    return QLocale().toUpper(raw.left(1)) + raw.mid(1);
}

} // namespace Tessery
