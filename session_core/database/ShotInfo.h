#pragma once

#include "session_core/database/DynamicColumn.h"
#include "session_core/database/QueryRequest.h"
#include "session_core/database/Shot.h"

#include <QString>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace Keelstone {

struct MatchingPattern;
struct ShotInfo;

// A request of shots with the aggregates ShotInfo reads.
class ShotInfoRequest : public QueryRequest<ShotInfoRequest, ShotInfo> {
public:
    ShotInfoRequest();
};

// A shot with counts over its capture files and, per output pattern, its number of
// processed outputs. Read from rows, never written.
struct ShotInfo {
    struct Columns : DynamicColumn<Columns> {
        static const Columns id;
        // The shot's name column ("name"; `name` is the descriptor's own field).
        static const Columns shotName;
        static const Columns nickname;
        static const Columns setList;
        static const Columns status;
        static const Columns captureFileCount;
        static const Columns captureFileFileSizeSum;
        static const Columns ratedFiles;
        static const Columns taggedFiles;
    };

    Shot shot;
    std::int64_t captureFileCount = 0;
    std::int64_t captureFileFileSizeSum = 0;
    std::int64_t ratedFiles = 0;
    std::int64_t taggedFiles = 0;
    // Keyed by output pattern name.
    std::map<QString, std::int64_t> outputCounts;

    const std::optional<std::int64_t>& id() const { return shot.id; }
    // The sum of outputCounts.
    std::int64_t outputFileCount() const;
    // Fractions of the capture files (0 to 1); not a number without files.
    float ratedPercent() const;
    float taggedPercent() const;

    // Every shot with its capture-file count and size, rated and tagged files and,
    // per given output pattern, its existing outputs as "Processed_" + name. One
    // row per shot, no order of its own.
    static ShotInfoRequest request(const std::vector<MatchingPattern>& outputPatterns);

    // The shot by column name; captureFileCount and captureFileFileSizeSum must be
    // there and not NULL (RowDecodingError otherwise); ratedFiles and taggedFiles
    // are 0 when missing or NULL; every non-NULL column whose name begins with
    // "Processed_" (exactly) gives an output count. Real values are truncated.
    static ShotInfo fromRow(const Platform::Sql::Row& row);

    friend bool operator==(const ShotInfo&, const ShotInfo&) = default;
};

} // namespace Keelstone
