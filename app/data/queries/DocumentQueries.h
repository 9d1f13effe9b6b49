#pragma once

#include "app/data/queries/OutputCountRefresher.h"
#include "app/data/queries/Presence.h"
#include "app/data/queries/ShotlistCountsRefresher.h"
#include "platform/sql/DatabaseError.h"
#include "platform/sql/ReadOnlyDatabase.h"
#include "platform/sql/Row.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/OutputFile.h"
#include "session_core/database/Shot.h"
#include "session_core/database/ShotStatus.h"
#include "session_core/database/ShotlistCounts.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>
#include <vector>

// The observed queries over the document's settings, patterns, output files and
// shots (the capture-file queries are in CaptureFileQueries.h, the overview and
// file tables in ShotInfoQuery.h and CaptureFileShotQuery.h).

namespace Tessery {

// The document's settings with their folders resolved against `baseURL`; never fails.
struct DocumentSettingsQuery {
    using Value = Keelstone::DocumentSettings;
    static constexpr const char* queryName = "DocumentSettings.Query";

    std::optional<QUrl> baseURL;

    // One settings record shared by every view of every document until the first
    // fetch: id 1, a random document identifier, no folders, no test-folder name,
    // automatic metadata import on, sidebar nesting none.
    static Value defaultValue();
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    friend bool operator==(const DocumentSettingsQuery&, const DocumentSettingsQuery&) = default;
};

// The capture or the output patterns, by name.
struct MatchingPatternQuery {
    using Value = std::vector<Keelstone::MatchingPattern>;
    static constexpr const char* queryName = "MatchingPatternQuery";

    bool isOutput = false;

    static Value defaultValue() { return {}; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    friend bool operator==(const MatchingPatternQuery&, const MatchingPatternQuery&) = default;
};

// One pattern by id, or none when there is no id or no such row: an editor whose
// pattern was deleted must show that, not keep (and later re-save) the old record.
struct PatternPresence {
    using Value = std::optional<Keelstone::MatchingPattern>;
    static constexpr const char* queryName = "MatchingPattern.PatternPresence";

    std::optional<std::int64_t> patternID;

    static Value defaultValue() { return std::nullopt; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    friend bool operator==(const PatternPresence&, const PatternPresence&) = default;
};

// The first output pattern made by the wizard, or, when there is none or it cannot
// be read, a new unsaved output pattern "Recipe name" with an empty pattern text.
// Never fails.
Keelstone::MatchingPattern wizardOutputPattern(Platform::Sql::ReadOnlyDatabase db);

// The output file of one capture file and pattern (an absent id compares with IS
// NULL), or none.
struct OutputFileQuery {
    using Value = std::optional<Keelstone::OutputFile>;
    static constexpr const char* queryName = "OutputFileQuery";

    std::optional<std::int64_t> captureFileID;
    std::optional<std::int64_t> matchedPatternID;

    static Value defaultValue() { return std::nullopt; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    friend bool operator==(const OutputFileQuery&, const OutputFileQuery&) = default;
};

// The number of output files: of one shot's capture files when `shot` is given (a
// shot that is not there fails with RecordNotFoundError), only existing ones when
// `processed`, only one pattern's when `pattern` is given.
struct OutputFileFileCountQuery {
    using Value = std::int64_t;
    using Refresher = OutputCountRefresher;
    static constexpr const char* queryName = "OutputFile.FileCountQuery";

    std::optional<std::int64_t> shot;
    std::optional<std::int64_t> pattern;
    bool processed = false;

    static Value defaultValue() { return 0; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    friend bool operator==(const OutputFileFileCountQuery&, const OutputFileFileCountQuery&) = default;
};

// The sidebar's shots in matching order (nickname, then name; no nickname first),
// each with its capture files and its existing output files. The texts are as the
// window shows them (ShownText), and so is the order: by the start of each text.
struct ShotQuery {
    struct ShotCount {
        Keelstone::Shot shot;
        std::int64_t captureFileCount = 0;
        std::int64_t outputFileCount = 0;

        const std::optional<std::int64_t>& id() const { return shot.id; }
        // The display status's number, U+001F and its display name ("1024\x1fDropped"):
        // the key by which the sidebar groups shots by status.
        QString statusGroupKey() const;

        // The shot from the row's shotlist columns and the two counts; a missing
        // column throws RowDecodingError.
        static ShotCount fromRow(const Platform::Sql::Row& row);

        friend bool operator==(const ShotCount&, const ShotCount&) = default;
    };

    // Shared, not copied, between the refresher that keeps the rows and the views it
    // delivers them to: a long list is held once.
    using Value = QList<ShotCount>;
    static constexpr const char* queryName = "ShotQuery";

    // Follows commits by reading again only the shots they touched.
    class Refresher;

    static Value defaultValue() { return {}; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;
    // The rows of the shots with `ids` only, in the same order; every row without.
    static Value fetchShots(Platform::Sql::ReadOnlyDatabase db,
                            const std::optional<std::vector<std::int64_t>>& ids);

    friend bool operator==(const ShotQuery&, const ShotQuery&) = default;
};

// Whether the shotlist holds no shot: what the sidebar's empty state needs, without
// reading every shot of a long list after each commit.
struct ShotlistEmptyQuery {
    using Value = bool;
    static constexpr const char* queryName = "ShotlistEmptyQuery";

    static Value defaultValue() { return false; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    friend bool operator==(const ShotlistEmptyQuery&, const ShotlistEmptyQuery&) = default;
};

// One shot by id, or none (also without an id); its texts as the window shows them.
struct ShotPresenceQuery {
    using Value = std::optional<Keelstone::Shot>;
    static constexpr const char* queryName = "ShotPresenceQuery";

    std::optional<std::int64_t> shotID;

    static Value defaultValue() { return std::nullopt; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    friend bool operator==(const ShotPresenceQuery&, const ShotPresenceQuery&) = default;
};

// The shot counts per status.
struct ShotlistCountsQuery {
    using Value = Keelstone::ShotlistCounts;
    using Refresher = ShotlistCountsRefresher;
    static constexpr const char* queryName = "ShotlistCounts.Query";

    static Value defaultValue() { return {}; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const;

    friend bool operator==(const ShotlistCountsQuery&, const ShotlistCountsQuery&) = default;
};

// Keeps the sidebar's shots of one observation between commits: after a commit that
// changed a few shots' files, outputs or fields other than their names, only those
// shots are read again and put back in their places. The rows always equal what a
// full fetch would give. Used on the database queue only.
class ShotQuery::Refresher {
public:
    explicit Refresher(const ShotQuery&) {}

    static std::vector<Platform::Sql::FollowedRows> followedRows();
    Value fetch(Platform::Sql::ReadOnlyDatabase db);
    // The rows after `changes`, or nullopt when a shot came, went or was renamed, so
    // many changed that a full fetch is quicker, or there was none yet.
    std::optional<Value> refresh(Platform::Sql::ReadOnlyDatabase db,
                                 const std::vector<Platform::Sql::RowChange>& changes);

private:
    std::optional<Value> m_rows;
};

} // namespace Tessery
