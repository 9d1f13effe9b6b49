#pragma once

#include <cstdint>

namespace Tessery {

// The sidebar selection of a document window: one shot (by row id) or one of the
// fixed sections.
struct ContentViewSelection {
    enum class Kind { shot, overview, unassigned, missingOutput, allCaptureFiles, statistics };

    Kind kind = Kind::overview;
    // The shot's row id; meaningful only for Kind::shot.
    std::int64_t shotID = 0;

    static ContentViewSelection shot(std::int64_t id) { return {Kind::shot, id}; }
    static ContentViewSelection section(Kind kind) { return {kind, 0}; }

    friend bool operator==(const ContentViewSelection& lhs, const ContentViewSelection& rhs) {
        return lhs.kind == rhs.kind && (lhs.kind != Kind::shot || lhs.shotID == rhs.shotID);
    }
};

} // namespace Tessery
