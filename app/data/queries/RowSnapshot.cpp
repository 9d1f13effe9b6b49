#include "app/data/queries/RowSnapshot.h"

#include <atomic>

namespace Tessery::detail {

std::uint64_t nextRowSnapshotVersion() {
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace Tessery::detail
