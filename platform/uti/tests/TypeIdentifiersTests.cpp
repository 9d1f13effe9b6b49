/*
 * Checks isRawImage over names in upper, lower and mixed case, several RAW formats, non-RAW images
 * and sidecars, a name without a dot, a RAW-looking folder name, a hidden-file name, a trailing
 * dot and an absolute path.
 */
#include "platform/uti/TypeIdentifiers.h"

#include <gtest/gtest.h>

namespace {

TEST(TypeIdentifiers, IsRawImage) {
    const std::pair<const char*, bool> cases[] = {
        {"IMG_0001.CR2", true},
        {"img_0001.cr3", true},
        {"DSC_1.NEF", true},
        {"Shot/Capture_0001.IIQ", true},
        {"package.eip", true},
        {"scan.DNG", true},
        {"a.3FR", true},
        {"b.fff", true},
        {"c.srw", true},
        {"d.orf", true},
        {"e.ARW", true},
        {"f.raf", true},
        {"photo.JPG", false},
        {"photo.jpeg", false},
        {"photo.tif", false},
        {"IMG_0001.xmp", false},
        {"IMG_0001.cos", false},
        {"README", false},
        {"folder.cr2/file", false},
        {".cr2", false},
        {"trailing.", false},
        {"/abs/path/IMG.Nef", true},
    };
    for (const auto& [name, expected] : cases) {
        // Streaming the name makes a failure report which case broke.
        EXPECT_EQ(Platform::isRawImage(QString::fromUtf8(name)), expected) << name;
    }
}

} // namespace
