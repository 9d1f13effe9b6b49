#pragma once

#include "capture_one/corvane/AppleEventDescriptorRepresentable.h"
#include "foundation/extensions/Coding.h"

#include <QList>
#include <QSet>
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

        // A process-wide setting, `list` from the start; atomic, since whoever changes it
        // may do so while any thread reads a handler's answer.
        static inline std::atomic<Corvane::DescriptorType> descriptorTypeValue{Corvane::DescriptorType::list};
        static Corvane::DescriptorType descriptorType() { return descriptorTypeValue.load(); }
        // An information is never sent to a script: always the null descriptor.
        Corvane::AppleEventDescriptor toDescriptor() const;
        static std::optional<Information> fromDescriptor(const Corvane::AppleEventDescriptor& descriptor);

        // Two absent rules (or folders) are equal; an absent and an empty one are not.
        friend bool operator==(const Information&, const Information&) = default;
    };

    QString collectionName;

    static QString rawValue(Kind kind);
    // None for any other text, lower-case and padded forms included.
    static std::optional<Kind> kindFromRawValue(const QString& rawValue);

    friend bool operator==(const CaptureOneCollection&, const CaptureOneCollection&) = default;
};

inline size_t qHash(CaptureOneCollection::Kind kind, size_t seed = 0) {
    return ::qHash(CaptureOneCollection::rawValue(kind), seed);
}

// The distinct elements of a list, by way of a set: the order is the set's, not the list's.
template <typename T>
QList<T> uniqued(const QList<T>& values) {
    const QSet<T> distinct(values.cbegin(), values.cend());
    return QList<T>(distinct.cbegin(), distinct.cend());
}

} // namespace CaptureOne

// A keyed object with the single key "collectionName".
template <>
struct TessExtensions::Codable<CaptureOne::CaptureOneCollection> {
    static QVariant encode(const CaptureOne::CaptureOneCollection& collection);
    static CaptureOne::CaptureOneCollection decode(const QVariant& tree);
};

// The raw value; any other text is corrupt data.
template <>
struct TessExtensions::Codable<CaptureOne::CaptureOneCollection::Kind> {
    static QVariant encode(CaptureOne::CaptureOneCollection::Kind kind);
    static CaptureOne::CaptureOneCollection::Kind decode(const QVariant& tree);
};

// Keys "collectionName", "kind", "variantCount", and "rules" and "folder" (the URL's
// text) only when present.
template <>
struct TessExtensions::Codable<CaptureOne::CaptureOneCollection::Information> {
    static QVariant encode(const CaptureOne::CaptureOneCollection::Information& information);
    static CaptureOne::CaptureOneCollection::Information decode(const QVariant& tree);
};
