#pragma once

#include "foundation/file_stream/FSEvent.h"

#include <QString>

// The words the live writer's tests make their events of: the flags a stream sets, and
// one RAW file of shot A with its sidecars, relative to the capture folder.
namespace LiveTesting::EventNames {

using Driftwatch::StreamEventFlag;

inline constexpr StreamEventFlag file = StreamEventFlag::itemIsFile;
inline constexpr StreamEventFlag created = StreamEventFlag::itemCreated;
inline constexpr StreamEventFlag modified = StreamEventFlag::itemModified;
inline constexpr StreamEventFlag renamed = StreamEventFlag::itemRenamed;

inline const QString raw = QStringLiteral("A/A_0001.IIQ");
inline const QString xmp = QStringLiteral("A/A_0001.xmp");
inline const QString settings = QStringLiteral("A/CaptureOne/Settings153/A_0001.IIQ.cos");

} // namespace LiveTesting::EventNames
