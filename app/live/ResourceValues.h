#pragma once

#include <QString>
#include <QUrl>
#include <cstdint>
#include <optional>

namespace Tessery {

// What the file system tells about one item of the capture folder.
struct ResourceValues {
    QString name;
    bool isDirectory = false;
    std::optional<std::int64_t> fileSize;
    // "raw" for a camera RAW image, "cos" for a Capture One settings file, else the
    // lower-case extension; absent without one.
    std::optional<QString> contentType;
    std::optional<bool> isHidden;

    // Throws Platform::Error when the item cannot be read (it is gone or unreadable).
    static ResourceValues read(const QUrl& url);
};

} // namespace Tessery
