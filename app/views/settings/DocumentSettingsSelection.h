#pragma once

#include <cstdint>
#include <optional>

namespace Tessery {

// What the document settings sheet edits: the session settings, or one matching pattern
// (by id, absent for a pattern never stored, and its kind).
struct DocumentSettingsSelection {
    enum class Kind { session, pattern };

    Kind kind = Kind::session;
    std::optional<std::int64_t> id;
    bool isOutput = false;

    static DocumentSettingsSelection session() { return {}; }
    static DocumentSettingsSelection pattern(std::optional<std::int64_t> id, bool isOutput) {
        return {Kind::pattern, id, isOutput};
    }

    bool isOutputPattern() const { return kind == Kind::pattern && isOutput; }

    friend bool operator==(const DocumentSettingsSelection& a, const DocumentSettingsSelection& b) {
        if (a.kind != b.kind) {
            return false;
        }
        return a.kind == Kind::session || (a.id == b.id && a.isOutput == b.isOutput);
    }
};

} // namespace Tessery
