#include "app/data/queries/RowSnapshot.h"

#include <atomic>

namespace Tessery::detail {

std::uint64_t nextRowSnapshotVersion() {
    // Counted by every reader thread that fetches a snapshot.
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace Tessery::detail
