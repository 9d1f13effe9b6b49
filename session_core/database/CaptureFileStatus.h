#pragma once

#include "session_core/database/CaptureFile.h"
#include "session_core/database/DynamicColumn.h"

#include <QMap>
#include <QString>
#include <map>
#include <vector>

namespace Keelstone {

struct CaptureFileStatus;

// A request of capture files with their output status (CaptureFile::fileStatus).
class CaptureFileStatusRequest
    : public CaptureFileRequestOperations<CaptureFileStatusRequest, CaptureFileStatus> {
public:
    CaptureFileStatusRequest();
};

// A capture file with, per output pattern asked about, whether none of its output
// files of that pattern is missing. Read from rows, never written.
struct CaptureFileStatus {
    struct Columns : DynamicColumn<Columns> {
        static const Columns id;
        static const Columns path;
        static const Columns fileSize;
        static const Columns starRating;
        static const Columns colorTag;
        static const Columns exposureDate;
        static const Columns exposureAperture;
        static const Columns exposureShutterSpeed;
        static const Columns exposureISO;
        static const Columns metadataSource;
        static const Columns shotListID;
    };

    CaptureFile captureFile;
    // Keyed by pattern name: true when none of the pattern's outputs is missing.
    // Implicitly shared: an observed list of 100,000 rows is copied on every change
    // without allocating a node per row.
    QMap<QString, bool> outputStatus;

    std::int64_t id() const { return captureFile.id.value_or(0); }
    // What a drag of the row carries: the file name.
    QString dragText() const { return captureFile.lastPathComponent(); }

    // The capture file by column name, and one status per column whose name begins
    // with "Processed_" (exactly) and that is not NULL: true for a count of 0.
    static CaptureFileStatus fromRow(const Platform::Sql::Row& row);

    friend bool operator==(const CaptureFileStatus&, const CaptureFileStatus&) = default;
};

// Sorting for capture-file status requests.
struct CaptureFileStatusOrdering {
    CaptureFileStatus::Columns column;
    bool ascending = true;
};

CaptureFileStatusRequest order(const CaptureFileStatusRequest& request,
                               const std::vector<CaptureFileStatusOrdering>& orderings);

size_t qHash(const CaptureFileStatus& status, size_t seed = 0);

} // namespace Keelstone
