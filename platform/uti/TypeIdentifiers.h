#pragma once

#include <QString>

namespace Platform {

// The document type: a shotlist is saved with this extension.
inline constexpr const char* shotlistExtension = "shotlist";
inline constexpr const char* shotlistTypeIdentifier = "photo.vantmere.Tessery.shotlist";

// Whether the file at `path` is a camera RAW image, judged by its extension
// (case-insensitive) as the MIME database and our own table of RAW formats know it.
// Safe to call from any thread; answers are cached per extension.
bool isRawImage(const QString& path);

} // namespace Platform
