#pragma once

#include "app/data/presets/PresetManager.h"

#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace Tessery {

// A reference to one preset, kept in the user defaults as one short string:
// "systemCapture <identifier>", "systemOutput <identifier>" or "userDefined <row id>".
// The identifier of a built-in reference is kept as given, whether or not it names
// a preset. References compare and hash by that string.
class PatternPresetBox {
public:
    enum class Kind {
        systemCapture,
        systemOutput,
        userDefined,
    };

    static PatternPresetBox systemCapture(QString identifier);
    static PatternPresetBox systemOutput(QString identifier);
    static PatternPresetBox userDefined(std::int64_t presetID);

    // The reference a string names: exactly two pieces split at spaces, the first
    // one of the three words (case-sensitive), the row id of a user reference a
    // signed 64-bit decimal with an optional sign. Anything else gives nullopt.
    static std::optional<PatternPresetBox> fromRawValue(const QString& rawValue);

    Kind kind() const { return m_kind; }
    // The identifier of a built-in reference; empty for a user reference.
    QString identifier() const;
    // The row id of a user reference.
    std::optional<std::int64_t> presetID() const;

    QString rawValue() const;
    // For log lines: "System Capture Preset 'shotFolders'", "User Preset '3'".
    QString description() const;

    // The preset's pattern string: the built-in preset's, or the stored one of the
    // user preset; nullopt for a name that matches no preset. Throws the store's
    // error for a user reference.
    std::optional<QString> pattern(PresetManager& presets) const;
    // The same without blocking the caller: the pattern, or the store's error, reaches
    // `completion` on the main thread (later, also for a built-in reference), unless
    // `context` is gone by then.
    void pattern(PresetManager& presets, QObject* context,
                 PresetManager::Completion<std::optional<QString>> completion) const;
    // The preset's display name, or nullopt as for pattern().
    std::optional<QString> displayName(PresetManager& presets) const;

    friend bool operator==(const PatternPresetBox& a, const PatternPresetBox& b) {
        return a.rawValue() == b.rawValue();
    }

private:
    PatternPresetBox(Kind kind, std::variant<QString, std::int64_t> payload)
        : m_kind(kind)
        , m_payload(std::move(payload)) {}

    Kind m_kind;
    std::variant<QString, std::int64_t> m_payload;
};

size_t qHash(const PatternPresetBox& box, size_t seed = 0);

} // namespace Tessery

template <>
struct std::hash<Tessery::PatternPresetBox> {
    size_t operator()(const Tessery::PatternPresetBox& box) const noexcept { return qHash(box.rawValue()); }
};
