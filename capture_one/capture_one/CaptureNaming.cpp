/*
 * Gives the capture naming three forms. It travels as an Apple event list of two texts (format,
 * then name) for the handlers, as a keyed descriptor record, and as a QVariant map. All keyed
 * forms use "captureFormat" and "captureName". Request, the partial change, uses the same keys but
 * writes and reads each field only when it is present, so an empty request encodes to an empty
 * record or map. The full naming requires both keys when decoding.
 */
#include "capture_one/capture_one/CaptureNaming.h"

namespace CaptureOne {

namespace {

const QString formatKey = QStringLiteral("captureFormat");
const QString nameKey = QStringLiteral("captureName");

// Items are addressed by the descriptor's own index, which fromDescriptor starts at 1. Gives none
// when the item is missing or has no string value.
std::optional<QString> textAt(const Corvane::AppleEventDescriptor& list, qsizetype index) {
    const auto item = list.descriptorAtIndex(index);
    return item ? item->stringValue() : std::nullopt;
}

} // namespace

Corvane::AppleEventDescriptor CaptureNaming::toDescriptor() const {
    // Format first and name second, the order fromDescriptor reads them back.
    return Corvane::stringListDescriptor({captureFormat, captureName});
}

std::optional<CaptureNaming> CaptureNaming::fromDescriptor(const Corvane::AppleEventDescriptor& descriptor) {
    // Both items are read before either is checked. If one is missing, nothing is returned; a
    // half-filled naming is never built.
    auto format = textAt(descriptor, 1);
    auto name = textAt(descriptor, 2);
    if (!format || !name) {
        return std::nullopt;
    }
    return CaptureNaming{std::move(*format), std::move(*name)};
}

CaptureNaming CaptureNaming::decode(Corvane::DescriptorDecoding& decoding) {
    // Both keys are required here, unlike in Request::decode.
    const Corvane::KeyedDecoding record = decoding.container(QStringList{formatKey, nameKey});
    return CaptureNaming{record.decode<QString>(formatKey), record.decode<QString>(nameKey)};
}

void CaptureNaming::encode(Corvane::DescriptorEncoding& encoding) const {
    Corvane::DescriptorKeyedEncoding record = encoding.container();
    record.encode(captureFormat, formatKey);
    record.encode(captureName, nameKey);
}

CaptureNaming::Request CaptureNaming::Request::decode(Corvane::DescriptorDecoding& decoding) {
    const Corvane::KeyedDecoding record = decoding.container(QStringList{formatKey, nameKey});
    // decodeIfPresent leaves a field none when its key is absent, which a Request reads as "leave
    // unchanged".
    return Request{record.decodeIfPresent<QString>(formatKey), record.decodeIfPresent<QString>(nameKey)};
}

void CaptureNaming::Request::encode(Corvane::DescriptorEncoding& encoding) const {
    Corvane::DescriptorKeyedEncoding record = encoding.container();
    // Absent fields write no key at all, so decoding the record gives back the same absent fields.
    record.encodeIfPresent(captureFormat, formatKey);
    record.encodeIfPresent(captureName, nameKey);
}

} // namespace CaptureOne

namespace TessExtensions {

namespace {

// Shared by both decoders below so that they report the same mismatch for a tree that is not a
// map.
QVariantMap keyedContainer(const QVariant& tree) {
    if (tree.typeId() != QMetaType::QVariantMap) {
        Detail::typeMismatch("a keyed container", tree);
    }
    return tree.toMap();
}

} // namespace

QVariant Codable<CaptureOne::CaptureNaming>::encode(const CaptureOne::CaptureNaming& naming) {
    return QVariantMap{{CaptureOne::formatKey, naming.captureFormat},
                       {CaptureOne::nameKey, naming.captureName}};
}

// Both keys go through decodeKey as text, mirroring the descriptor record's required fields.
CaptureOne::CaptureNaming Codable<CaptureOne::CaptureNaming>::decode(const QVariant& tree) {
    const QVariantMap map = keyedContainer(tree);
    return CaptureOne::CaptureNaming{decodeKey<QString>(map, CaptureOne::formatKey),
                                     decodeKey<QString>(map, CaptureOne::nameKey)};
}

QVariant
Codable<CaptureOne::CaptureNaming::Request>::encode(const CaptureOne::CaptureNaming::Request& request) {
    // Starts empty and adds only present fields, so a request with nothing set becomes an empty
    // map.
    QVariantMap map;
    if (request.captureFormat) {
        map.insert(CaptureOne::formatKey, *request.captureFormat);
    }
    if (request.captureName) {
        map.insert(CaptureOne::nameKey, *request.captureName);
    }
    return map;
}

CaptureOne::CaptureNaming::Request Codable<CaptureOne::CaptureNaming::Request>::decode(const QVariant& tree) {
    const QVariantMap map = keyedContainer(tree);
    CaptureOne::CaptureNaming::Request request;
    // A field is set only when its key exists, and then from the optional decoding of that value
    // rather than from the key's presence alone.
    if (map.contains(CaptureOne::formatKey)) {
        request.captureFormat = Codable<std::optional<QString>>::decode(map.value(CaptureOne::formatKey));
    }
    if (map.contains(CaptureOne::nameKey)) {
        request.captureName = Codable<std::optional<QString>>::decode(map.value(CaptureOne::nameKey));
    }
    return request;
}

} // namespace TessExtensions
