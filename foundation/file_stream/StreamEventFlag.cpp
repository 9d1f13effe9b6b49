/*
 * Formats a flag set for debugging by testing each named member in turn.
 */
#include "foundation/file_stream/StreamEventFlag.h"

#include <QStringList>
#include <array>
#include <utility>

namespace Driftwatch {

QString StreamEventFlag::debugDescription() const {
    // Stream-level flags in bit order, then the item flags by name, then the rest:
    // deliberately not the bit order.
    static const std::array<std::pair<StreamEventFlag, const char*>, 23> names = {{
        {mustScanSubDirs, "MustScanSubDirs"},
        {userDropped, "UserDropped"},
        {kernelDropped, "KernelDropped"},
        {eventIdsWrapped, "EventIdsWrapped"},
        {historyDone, "HistoryDone"},
        {rootChanged, "RootChanged"},
        {mount, "Mount"},
        {unmount, "Unmount"},
        {itemChangeOwner, "ItemChangeOwner"},
        {itemCreated, "ItemCreated"},
        {itemFinderInfoMod, "ItemFinderInfoMod"},
        {itemInodeMetaMod, "ItemInodeMetaMod"},
        {itemIsDir, "ItemIsDir"},
        {itemIsFile, "ItemIsFile"},
        {itemIsHardlink, "ItemIsHardlink"},
        {itemIsLastHardlink, "ItemIsLastHardlink"},
        {itemIsSymlink, "ItemIsSymlink"},
        {itemModified, "ItemModified"},
        {itemRemoved, "ItemRemoved"},
        {itemRenamed, "ItemRenamed"},
        {itemXattrMod, "ItemXattrMod"},
        {ownEvent, "OwnEvent"},
        {itemCloned, "ItemCloned"},
    }};
    QStringList set;
    for (const auto& [member, name] : names) {
        // contains() needs every bit of the member. Each member here is a single bit, so this is a
        // plain bit test.
        if (contains(member)) {
            set.append(QLatin1String(name));
        }
    }
    // An empty set, or one with only unnamed bits, gives an empty string. For example, 0x21000 is
    // itemIsDir plus itemModified and gives "ItemIsDir|ItemModified".
    return set.join(QLatin1Char('|'));
}

} // namespace Driftwatch
