#pragma once

#include <cstdint>

namespace Platform {

// Identifiers and flag values of the file-system events service, with the values the
// service publishes, so that streams made here and elsewhere read the same.
using FileEventId = std::uint64_t;
using FileEventFlags = std::uint32_t;

// Asks for changes made after the stream is created, never for history.
inline constexpr FileEventId fileEventIdSinceNow = 0xFFFFFFFFFFFFFFFFull;

namespace FileEventFlag {
inline constexpr FileEventFlags none = 0x0;
inline constexpr FileEventFlags mustScanSubDirs = 0x1;
inline constexpr FileEventFlags userDropped = 0x2;
inline constexpr FileEventFlags kernelDropped = 0x4;
inline constexpr FileEventFlags eventIdsWrapped = 0x8;
inline constexpr FileEventFlags historyDone = 0x10;
inline constexpr FileEventFlags rootChanged = 0x20;
inline constexpr FileEventFlags mount = 0x40;
inline constexpr FileEventFlags unmount = 0x80;
inline constexpr FileEventFlags itemCreated = 0x100;
inline constexpr FileEventFlags itemRemoved = 0x200;
inline constexpr FileEventFlags itemInodeMetaMod = 0x400;
inline constexpr FileEventFlags itemRenamed = 0x800;
inline constexpr FileEventFlags itemModified = 0x1000;
inline constexpr FileEventFlags itemFinderInfoMod = 0x2000;
inline constexpr FileEventFlags itemChangeOwner = 0x4000;
inline constexpr FileEventFlags itemXattrMod = 0x8000;
inline constexpr FileEventFlags itemIsFile = 0x10000;
inline constexpr FileEventFlags itemIsDir = 0x20000;
inline constexpr FileEventFlags itemIsSymlink = 0x40000;
inline constexpr FileEventFlags ownEvent = 0x80000;
inline constexpr FileEventFlags itemIsHardlink = 0x100000;
inline constexpr FileEventFlags itemIsLastHardlink = 0x200000;
inline constexpr FileEventFlags itemCloned = 0x400000;

// The flags that describe the stream rather than one item.
inline constexpr FileEventFlags streamLevel = 0xFF;
} // namespace FileEventFlag

namespace FileEventCreateFlag {
inline constexpr FileEventFlags none = 0x0;
inline constexpr FileEventFlags useCFTypes = 0x1;
inline constexpr FileEventFlags noDefer = 0x2;
inline constexpr FileEventFlags watchRoot = 0x4;
inline constexpr FileEventFlags ignoreSelf = 0x8;
inline constexpr FileEventFlags fileEvents = 0x10;
inline constexpr FileEventFlags markSelf = 0x20;
} // namespace FileEventCreateFlag

} // namespace Platform
