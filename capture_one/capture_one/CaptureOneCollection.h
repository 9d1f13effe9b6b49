#pragma once

#include "capture_one/corvane/AppleEventDescriptorRepresentable.h"

#include <QString>
#include <QUrl>
#include <atomic>
#include <optional>

namespace CaptureOne {

// A collection of Capture One (album, catalogue folder, favourite, group, project,
// smart album), known by its name.
struct CaptureOneCollection {
    // Capture One's codes for collection classes, carried as text.
    enum class Kind { album, catalogFolder, favorite, group, project, smartAlbum };

    // What the handler "collectionInfo" answers: a list of name, kind, folder, rules
    // and variant count, read by position.
    struct Information {
        QString collectionName;
        Kind kind = Kind::album;
        qint64 variantCount = 0;
        std::optional<QString> rules;
        std::optional<QUrl> folder;

        static inline std::atomic<Corvane::DescriptorType> descriptorTypeValue{Corvane::DescriptorType::list};
        static Corvane::DescriptorType descriptorType() { return descriptorTypeValue.load(); }
        // An information is never sent to a script: always the null descriptor.
        Corvane::AppleEventDescriptor toDescriptor() const;
        static std::optional<Information> fromDescriptor(const Corvane::AppleEventDescriptor& descriptor);

        friend bool operator==(const Information&, const Information&) = default;
    };

    QString collectionName;

    static QString rawValue(Kind kind);
    // None for any other text, lower-case and padded forms included.
    static std::optional<Kind> kindFromRawValue(const QString& rawValue);

    friend bool operator==(const CaptureOneCollection&, const CaptureOneCollection&) = default;
};

} // namespace CaptureOne
