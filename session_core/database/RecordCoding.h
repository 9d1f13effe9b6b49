#pragma once

#include "foundation/extensions/Coding.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/CaptureFileStatus.h"
#include "session_core/database/ColorTag.h"
#include "session_core/database/Shot.h"
#include "session_core/database/ShotInfo.h"
#include "session_core/database/ShotStatus.h"

// How the document records travel in structured encodings (JSON, property lists):
// colour tags and statuses as bare integers, records as keyed containers under
// their field names, absent optional fields left out.
namespace TessExtensions {

template <>
struct Codable<Keelstone::ColorTag> {
    static QVariant encode(Keelstone::ColorTag tag);
    // DecodingError for an integer outside 0 to 7.
    static Keelstone::ColorTag decode(const QVariant& tree);
};

template <>
struct Codable<Keelstone::ShotStatus> {
    static QVariant encode(Keelstone::ShotStatus status);
    static Keelstone::ShotStatus decode(const QVariant& tree);
};

template <>
struct Codable<Keelstone::CaptureOneMetadata::Source> {
    static QVariant encode(Keelstone::CaptureOneMetadata::Source source);
    // DecodingError for a text other than "xmp", "eip" and "cos".
    static Keelstone::CaptureOneMetadata::Source decode(const QVariant& tree);
};

template <>
struct Codable<Keelstone::Shot> {
    static QVariant encode(const Keelstone::Shot& shot);
    static Keelstone::Shot decode(const QVariant& tree);
};

template <>
struct Codable<Keelstone::CaptureFile> {
    static QVariant encode(const Keelstone::CaptureFile& file);
    static Keelstone::CaptureFile decode(const QVariant& tree);
};

// Keys "captureFile" and "outputStatus".
template <>
struct Codable<Keelstone::CaptureFileStatus> {
    static QVariant encode(const Keelstone::CaptureFileStatus& status);
    static Keelstone::CaptureFileStatus decode(const QVariant& tree);
};

// Keys "shot", "captureFileCount", "captureFileFileSizeSum", "ratedFiles",
// "taggedFiles" and "outputCounts".
template <>
struct Codable<Keelstone::ShotInfo> {
    static QVariant encode(const Keelstone::ShotInfo& info);
    static Keelstone::ShotInfo decode(const QVariant& tree);
};

} // namespace TessExtensions
