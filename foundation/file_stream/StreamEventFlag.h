/*
 * Names each bit the service may set on a changed path. Every member is a distinct single bit, so
 * a reported value is any union of them and is tested with contains(). Bits with no name stay in
 * the value but are ignored by debugDescription().
 */
#pragma once

#include "foundation/file_stream/OptionSet.h"

#include <QString>

namespace Driftwatch {

// The flags reported with each changed path; the values are the file-system events
// service's published ones.
class StreamEventFlag : public OptionSet<StreamEventFlag> {
public:
    using OptionSet::OptionSet;

    // The first eight members, 0x1 through 0x80, are the stream-level flags, declared in bit
    // order.
    static const StreamEventFlag mustScanSubDirs;
    static const StreamEventFlag userDropped;
    static const StreamEventFlag kernelDropped;
    static const StreamEventFlag eventIdsWrapped;
    static const StreamEventFlag historyDone;
    // FileSystemStream::hasEnded() relates to events flagged this way; with the watchRoot create
    // flag, changes along the path to a watched folder are reported with it.
    static const StreamEventFlag rootChanged;
    static const StreamEventFlag mount;
    static const StreamEventFlag unmount;
    // From here the declaration order is not the bit order: this member is 0x4000 but comes before
    // itemCreated at 0x100. debugDescription() follows this order, not the bit order.
    static const StreamEventFlag itemChangeOwner;
    static const StreamEventFlag itemCreated;
    static const StreamEventFlag itemFinderInfoMod;
    static const StreamEventFlag itemInodeMetaMod;
    // itemIsDir, itemIsFile, itemIsHardlink, itemIsLastHardlink and itemIsSymlink can be set
    // together with the change flags, as in ItemIsDir|ItemModified.
    static const StreamEventFlag itemIsDir;
    static const StreamEventFlag itemIsFile;
    static const StreamEventFlag itemIsHardlink;
    static const StreamEventFlag itemIsLastHardlink;
    static const StreamEventFlag itemIsSymlink;
    static const StreamEventFlag itemModified;
    static const StreamEventFlag itemRemoved;
    static const StreamEventFlag itemRenamed;
    static const StreamEventFlag itemXattrMod;
    // Set on changes made by this process when the stream was created with markSelf.
    static const StreamEventFlag ownEvent;
    static const StreamEventFlag itemCloned;

    // The names of the set flags joined by "|" (such as "ItemIsDir|ItemModified"), in
    // the order the members are declared above; unnamed bits add nothing.
    QString debugDescription() const;
};

// The values must stay distinct single bits, or contains() and debugDescription() would report a
// member whose bits another member partly shares.
inline constexpr StreamEventFlag StreamEventFlag::mustScanSubDirs = StreamEventFlag(0x1);
inline constexpr StreamEventFlag StreamEventFlag::userDropped = StreamEventFlag(0x2);
inline constexpr StreamEventFlag StreamEventFlag::kernelDropped = StreamEventFlag(0x4);
inline constexpr StreamEventFlag StreamEventFlag::eventIdsWrapped = StreamEventFlag(0x8);
inline constexpr StreamEventFlag StreamEventFlag::historyDone = StreamEventFlag(0x10);
inline constexpr StreamEventFlag StreamEventFlag::rootChanged = StreamEventFlag(0x20);
inline constexpr StreamEventFlag StreamEventFlag::mount = StreamEventFlag(0x40);
inline constexpr StreamEventFlag StreamEventFlag::unmount = StreamEventFlag(0x80);
inline constexpr StreamEventFlag StreamEventFlag::itemChangeOwner = StreamEventFlag(0x4000);
inline constexpr StreamEventFlag StreamEventFlag::itemCreated = StreamEventFlag(0x100);
inline constexpr StreamEventFlag StreamEventFlag::itemFinderInfoMod = StreamEventFlag(0x2000);
inline constexpr StreamEventFlag StreamEventFlag::itemInodeMetaMod = StreamEventFlag(0x400);
inline constexpr StreamEventFlag StreamEventFlag::itemIsDir = StreamEventFlag(0x20000);
inline constexpr StreamEventFlag StreamEventFlag::itemIsFile = StreamEventFlag(0x10000);
inline constexpr StreamEventFlag StreamEventFlag::itemIsHardlink = StreamEventFlag(0x100000);
inline constexpr StreamEventFlag StreamEventFlag::itemIsLastHardlink = StreamEventFlag(0x200000);
inline constexpr StreamEventFlag StreamEventFlag::itemIsSymlink = StreamEventFlag(0x40000);
inline constexpr StreamEventFlag StreamEventFlag::itemModified = StreamEventFlag(0x1000);
inline constexpr StreamEventFlag StreamEventFlag::itemRemoved = StreamEventFlag(0x200);
inline constexpr StreamEventFlag StreamEventFlag::itemRenamed = StreamEventFlag(0x800);
inline constexpr StreamEventFlag StreamEventFlag::itemXattrMod = StreamEventFlag(0x8000);
inline constexpr StreamEventFlag StreamEventFlag::ownEvent = StreamEventFlag(0x80000);
inline constexpr StreamEventFlag StreamEventFlag::itemCloned = StreamEventFlag(0x400000);

} // namespace Driftwatch
