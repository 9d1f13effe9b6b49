/*
 * Serialises the four exposure settings in two forms: Corvane descriptor records and
 * TessExtensions QVariant maps. Both forms share the key constants below, so they use the same
 * names. In each form the fields are read and written in one order: shutter speed, aperture, ISO,
 * exposure compensation. Only the shutter speed key matches its field name; the others follow the
 * handler's record.
 */
#include "capture_one/capture_one/CameraSettings.h"

namespace CaptureOne {

namespace {

// These names are file-local, yet the Codable functions below reach them as CaptureOne::…, because
// they sit in the same translation unit.
const QString shutterSpeedKey = QStringLiteral("shutterSpeed");
const QString apertureKey = QStringLiteral("apertureValue");
const QString isoKey = QStringLiteral("isoValue");
const QString exposureCompensationKey = QStringLiteral("ev");

} // namespace

CameraSettings CameraSettings::decode(Corvane::DescriptorDecoding& decoding) {
    // All four keys are declared up front, and each is then read as required text.
    const Corvane::KeyedDecoding record =
        decoding.container(QStringList{shutterSpeedKey, apertureKey, isoKey, exposureCompensationKey});
    // Starts from empty texts and fills the fields one by one. If a key is missing, the first
    // failing decode throws and nothing is returned.
    CameraSettings settings;
    settings.shutterSpeed = record.decode<QString>(shutterSpeedKey);
    settings.aperture = record.decode<QString>(apertureKey);
    settings.iso = record.decode<QString>(isoKey);
    settings.exposureCompensation = record.decode<QString>(exposureCompensationKey);
    return settings;
}

// Writes the same four keys that decode reads, so a written record decodes back to equal settings.
void CameraSettings::encode(Corvane::DescriptorEncoding& encoding) const {
    Corvane::DescriptorKeyedEncoding record = encoding.container();
    record.encode(shutterSpeed, shutterSpeedKey);
    record.encode(aperture, apertureKey);
    record.encode(iso, isoKey);
    record.encode(exposureCompensation, exposureCompensationKey);
}

size_t qHash(const CameraSettings& settings, size_t seed) {
    // Hashes all four fields, the same ones that the defaulted == compares.
    return qHashMulti(seed, settings.shutterSpeed, settings.aperture, settings.iso,
                      settings.exposureCompensation);
}

} // namespace CaptureOne

namespace TessExtensions {

QVariant Codable<CaptureOne::CameraSettings>::encode(const CaptureOne::CameraSettings& settings) {
    // Builds a map with exactly the four record keys, each holding its field's text unchanged.
    return QVariantMap{{CaptureOne::shutterSpeedKey, settings.shutterSpeed},
                       {CaptureOne::apertureKey, settings.aperture},
                       {CaptureOne::isoKey, settings.iso},
                       {CaptureOne::exposureCompensationKey, settings.exposureCompensation}};
}

CaptureOne::CameraSettings Codable<CaptureOne::CameraSettings>::decode(const QVariant& tree) {
    // A tree that is not a map is handed to Detail::typeMismatch before any key is read.
    if (tree.typeId() != QMetaType::QVariantMap) {
        Detail::typeMismatch("a keyed container", tree);
    }
    const QVariantMap map = tree.toMap();
    CaptureOne::CameraSettings settings;
    // Each key is decoded as text by decodeKey, in the same order the descriptor decoder uses.
    settings.shutterSpeed = decodeKey<QString>(map, CaptureOne::shutterSpeedKey);
    settings.aperture = decodeKey<QString>(map, CaptureOne::apertureKey);
    settings.iso = decodeKey<QString>(map, CaptureOne::isoKey);
    settings.exposureCompensation = decodeKey<QString>(map, CaptureOne::exposureCompensationKey);
    return settings;
}

} // namespace TessExtensions
