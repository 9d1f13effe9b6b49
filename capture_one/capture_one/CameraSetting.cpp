/*
 * Serialises a CameraSetting in two forms: Corvane descriptor records and TessExtensions QVariant
 * maps. Both use the keys "action" and "defaultValue", and in both the action travels as its
 * raw-value text.
 */
#include "capture_one/capture_one/CameraSetting.h"

namespace CaptureOne {

namespace {

const QString actionKey = QStringLiteral("action");
const QString defaultValueKey = QStringLiteral("defaultValue");

} // namespace

CameraSetting CameraSetting::decode(Corvane::DescriptorDecoding& decoding) {
    // The container is given the full list of keys the record is expected to hold.
    const Corvane::KeyedDecoding record = decoding.container(QStringList{actionKey, defaultValueKey});
    const QString raw = record.decode<QString>(actionKey);
    const auto action = cameraActionFromRawValue(raw);
    // Unknown action text becomes a dataCorrupted error whose path is the decoder's path plus
    // "action". For example, the raw text "toggle" is reported at that key.
    if (!action) {
        Corvane::CodingPath path = decoding.codingPath();
        path.emplace_back(actionKey);
        throw Corvane::DecodingError::dataCorrupted(
            path, Detail::invalidRawValueText("CameraAction", QVariant(raw)));
    }
    // The default value is read only after the action has been accepted, so a bad action is
    // reported before a missing default value.
    return CameraSetting{*action, record.decode<QString>(defaultValueKey)};
}

void CameraSetting::encode(Corvane::DescriptorEncoding& encoding) const {
    Corvane::DescriptorKeyedEncoding record = encoding.container();
    record.encode(rawValue(action), actionKey);
    record.encode(defaultValue, defaultValueKey);
}

size_t qHash(const CameraSetting& setting, size_t seed) {
    // Combines the action's text with the default value, the same fields that == compares.
    return qHashMulti(seed, rawValue(setting.action), setting.defaultValue);
}

} // namespace CaptureOne

namespace TessExtensions {

QVariant Codable<CaptureOne::CameraSetting>::encode(const CaptureOne::CameraSetting& setting) {
    return QVariantMap{{QStringLiteral("action"), Codable<CaptureOne::CameraAction>::encode(setting.action)},
                       {QStringLiteral("defaultValue"), setting.defaultValue}};
}

CaptureOne::CameraSetting Codable<CaptureOne::CameraSetting>::decode(const QVariant& tree) {
    // Anything other than a map is reported through Detail::typeMismatch as not being a keyed
    // container.
    if (tree.typeId() != QMetaType::QVariantMap) {
        Detail::typeMismatch("a keyed container", tree);
    }
    const QVariantMap map = tree.toMap();
    // The action goes through its own Codable, and the default value is read as plain text.
    return CaptureOne::CameraSetting{decodeKey<CaptureOne::CameraAction>(map, QStringLiteral("action")),
                                     decodeKey<QString>(map, QStringLiteral("defaultValue"))};
}

} // namespace TessExtensions
