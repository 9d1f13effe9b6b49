#pragma once

#include "foundation/file_stream/OptionSet.h"

namespace Driftwatch {

// The options a FileSystemStream is created with; the values are the file-system
// events service's published ones.
class StreamCreateFlags : public OptionSet<StreamCreateFlags> {
public:
    using OptionSet::OptionSet;

    // Deliver the paths as strings (the stream's callback needs them so).
    static const StreamCreateFlags useCFTypes;
    // Deliver the first change after a quiet period at once.
    static const StreamCreateFlags noDefer;
    // Also report changes along the path to a watched folder, flagged rootChanged.
    static const StreamCreateFlags watchRoot;
    // Leave out changes made by this process.
    static const StreamCreateFlags ignoreSelf;
    // One event per changed file or folder, not per parent folder.
    static const StreamCreateFlags fileEvents;
    // Mark changes made by this process with ownEvent.
    static const StreamCreateFlags markSelf;
    // useCFTypes and fileEvents: what the application asks for.
    static const StreamCreateFlags standard;
};

inline constexpr StreamCreateFlags StreamCreateFlags::useCFTypes = StreamCreateFlags(0x1);
inline constexpr StreamCreateFlags StreamCreateFlags::noDefer = StreamCreateFlags(0x2);
inline constexpr StreamCreateFlags StreamCreateFlags::watchRoot = StreamCreateFlags(0x4);
inline constexpr StreamCreateFlags StreamCreateFlags::ignoreSelf = StreamCreateFlags(0x8);
inline constexpr StreamCreateFlags StreamCreateFlags::fileEvents = StreamCreateFlags(0x10);
inline constexpr StreamCreateFlags StreamCreateFlags::markSelf = StreamCreateFlags(0x20);
inline constexpr StreamCreateFlags StreamCreateFlags::standard = StreamCreateFlags(0x11);

} // namespace Driftwatch
