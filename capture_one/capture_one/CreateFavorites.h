#pragma once

#include "capture_one/corvane/DescriptorDecoder.h"
#include "capture_one/corvane/DescriptorEncoder.h"
#include "foundation/extensions/Coding.h"

#include <QStringList>

namespace CaptureOne {

// Folders to create in the capture folder and add to the favourites, optionally
// making the first one the capture folder: the arguments of "makeDirsAndFaves".
struct CreateFavorites {
    QStringList dirNames;
    bool setCapture = false;

    static CreateFavorites decode(Corvane::DescriptorDecoding& decoding);
    void encode(Corvane::DescriptorEncoding& encoding) const;

    // The names position by position: the same names in another order differ.
    friend bool operator==(const CreateFavorites&, const CreateFavorites&) = default;
};

} // namespace CaptureOne

template <>
struct TessExtensions::Codable<CaptureOne::CreateFavorites> {
    static QVariant encode(const CaptureOne::CreateFavorites& value);
    static CaptureOne::CreateFavorites decode(const QVariant& tree);
};
