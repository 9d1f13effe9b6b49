#pragma once

#include <QHashFunctions>
#include <cstdint>

namespace Keelstone {

// How far a shot has come: one of not shot (0), shot (1), in progress (2) and
// completed (4), plus the dropped flag (1024), which keeps the status underneath.
// A set of flags over the integer stored in shotlist.status.
struct ShotStatus {
    std::int64_t rawValue = 0;

    constexpr ShotStatus() = default;
    constexpr explicit ShotStatus(std::int64_t raw)
        : rawValue(raw) {}

    // The status of a shot with `captureFileCount` capture files, of whose expected
    // outputs (one per capture file and output pattern) `outputFileCount` exist:
    // not shot without files, shot without outputs, completed when every expected
    // output exists, in progress otherwise; the dropped flag added when asked.
    static constexpr ShotStatus fromCounts(std::int64_t captureFileCount, std::int64_t outputFileCount,
                                           bool dropped, std::int64_t outputPatternCount = 1) {
        ShotStatus status;
        if (captureFileCount <= 0) {
            status = notShot();
        } else if (outputFileCount <= 0) {
            status = shot();
        } else if (outputFileCount == captureFileCount * outputPatternCount) {
            status = completed();
        } else {
            status = inProgress();
        }
        if (dropped) {
            status.insert(ShotStatus::dropped());
        }
        return status;
    }

    static constexpr ShotStatus notShot() { return ShotStatus(0); }
    static constexpr ShotStatus shot() { return ShotStatus(1); }
    static constexpr ShotStatus inProgress() { return ShotStatus(2); }
    static constexpr ShotStatus completed() { return ShotStatus(4); }
    static constexpr ShotStatus dropped() { return ShotStatus(1024); }

    // Whether every flag of `other` is set here (the empty set is always contained).
    constexpr bool contains(ShotStatus other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr bool isEmpty() const { return rawValue == 0; }
    constexpr void insert(ShotStatus other) { rawValue |= other.rawValue; }
    constexpr void remove(ShotStatus other) { rawValue &= ~other.rawValue; }
    constexpr ShotStatus united(ShotStatus other) const { return ShotStatus(rawValue | other.rawValue); }
    constexpr ShotStatus intersected(ShotStatus other) const { return ShotStatus(rawValue & other.rawValue); }
    constexpr ShotStatus subtracting(ShotStatus other) const {
        return ShotStatus(rawValue & ~other.rawValue);
    }

    // Ascending: not shot, shot, in progress, completed, then every dropped shot.
    constexpr std::int64_t sortOrder() const { return contains(dropped()) ? dropped().rawValue : rawValue; }
    // Dropped alone when the flag is set, otherwise the status itself.
    constexpr ShotStatus displayStatus() const { return contains(dropped()) ? dropped() : *this; }

    friend constexpr bool operator==(ShotStatus, ShotStatus) = default;
    friend constexpr ShotStatus operator|(ShotStatus a, ShotStatus b) { return a.united(b); }
    friend constexpr ShotStatus operator&(ShotStatus a, ShotStatus b) { return a.intersected(b); }
};

inline size_t qHash(ShotStatus status, size_t seed = 0) {
    return ::qHash(status.rawValue, seed);
}

} // namespace Keelstone
