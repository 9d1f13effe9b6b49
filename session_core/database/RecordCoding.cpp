/*
 * Specializes Codable for the document's records so they convert to and from QVariant trees; each
 * record becomes a QVariantMap keyed by field name. Enumerations travel as their integer raw value
 * (ColorTag, ShotStatus) or as text (metadata source). Decoding a ColorTag or source that has no
 * case throws DecodingError. Optional fields are left out of the map when absent and read back
 * with decodeIfPresent, while required ones are always written and read with decodeKey. Nested
 * records reuse the other specializations: CaptureFileStatus holds a CaptureFile and ShotInfo
 * holds a Shot, each encoded and decoded under the same keys.
 */
#include "session_core/database/RecordCoding.h"

namespace TessExtensions {

using namespace Keelstone;

namespace {

// Every record decoder starts here. A tree that is not a map throws with the expected type in the
// message, for example "Expected to decode Shot but found no keyed container."
QVariantMap keyedContainer(const QVariant& tree, const char* type) {
    if (tree.typeId() != QMetaType::QVariantMap) {
        throw DecodingError(QStringLiteral("Expected to decode %1 but found no keyed container.")
                                .arg(QString::fromUtf8(type)));
    }
    return tree.toMap();
}

// Absent values are left out, as absent keys decode as absent.
template <typename T>
void encodeIfPresent(QVariantMap& container, const QString& key, const std::optional<T>& value) {
    if (value) {
        // A present value is encoded through its own Codable, so an optional enumeration is stored
        // as its raw value or text too.
        container.insert(key, Codable<T>::encode(*value));
    }
}

template <typename T>
std::optional<T> decodeIfPresent(const QVariantMap& container, const QString& key) {
    // A missing key gives an invalid QVariant, which is passed to the optional Codable unchanged.
    return Codable<std::optional<T>>::decode(container.value(key));
}

} // namespace

QVariant Codable<ColorTag>::encode(ColorTag tag) {
    return Codable<std::int64_t>::encode(rawValue(tag));
}

ColorTag Codable<ColorTag>::decode(const QVariant& tree) {
    // The integer is decoded first; colorTag then maps it to a case or to nullopt.
    const auto raw = Codable<std::int64_t>::decode(tree);
    const auto tag = colorTag(raw);
    // An integer with no case fails the whole decode, with the value quoted in the message.
    if (!tag) {
        throw DecodingError(QStringLiteral("Cannot initialize ColorTag from invalid Int value %1").arg(raw));
    }
    return *tag;
}

QVariant Codable<ShotStatus>::encode(ShotStatus status) {
    return Codable<std::int64_t>::encode(status.rawValue);
}

ShotStatus Codable<ShotStatus>::decode(const QVariant& tree) {
    // Unlike ColorTag, this decoder checks no range: the raw integer goes straight to the
    // ShotStatus constructor.
    return ShotStatus(Codable<std::int64_t>::decode(tree));
}

QVariant Codable<CaptureOneMetadata::Source>::encode(CaptureOneMetadata::Source source) {
    // Stored as text rather than as a number; decode reverses this through metadataSource.
    return text(source);
}

CaptureOneMetadata::Source Codable<CaptureOneMetadata::Source>::decode(const QVariant& tree) {
    const QString value = Codable<QString>::decode(tree);
    const auto source = metadataSource(value);
    // Text that matches no source throws, with the text quoted in the message.
    if (!source) {
        throw DecodingError(
            QStringLiteral("Cannot initialize Source from invalid String value %1").arg(value));
    }
    return *source;
}

QVariant Codable<Shot>::encode(const Shot& shot) {
    QVariantMap container;
    encodeIfPresent(container, QStringLiteral("id"), shot.id);
    // name and status are always written, while id, setList and nickname appear only when present.
    container.insert(QStringLiteral("name"), shot.name);
    encodeIfPresent(container, QStringLiteral("setList"), shot.setList);
    encodeIfPresent(container, QStringLiteral("nickname"), shot.nickname);
    container.insert(QStringLiteral("status"), Codable<ShotStatus>::encode(shot.status));
    return container;
}

Shot Codable<Shot>::decode(const QVariant& tree) {
    const QVariantMap container = keyedContainer(tree, "Shot");
    Shot shot;
    shot.id = decodeIfPresent<std::int64_t>(container, QStringLiteral("id"));
    // Required keys go through decodeKey and optional ones through decodeIfPresent, matching how
    // encode wrote them.
    shot.name = decodeKey<QString>(container, QStringLiteral("name"));
    shot.setList = decodeIfPresent<QString>(container, QStringLiteral("setList"));
    shot.nickname = decodeIfPresent<QString>(container, QStringLiteral("nickname"));
    shot.status = decodeKey<ShotStatus>(container, QStringLiteral("status"));
    return shot;
}

QVariant Codable<CaptureFile>::encode(const CaptureFile& file) {
    QVariantMap container;
    encodeIfPresent(container, QStringLiteral("id"), file.id);
    container.insert(QStringLiteral("path"), file.path);
    // fileSize, starRating and colorTag are always written; the exposure fields, metadata source
    // and shotlistID only when present.
    container.insert(QStringLiteral("fileSize"), Codable<std::int64_t>::encode(file.fileSize));
    container.insert(QStringLiteral("starRating"), Codable<std::int64_t>::encode(file.starRating));
    container.insert(QStringLiteral("colorTag"), Codable<ColorTag>::encode(file.colorTag));
    encodeIfPresent(container, QStringLiteral("exposureDate"), file.exposureDate);
    encodeIfPresent(container, QStringLiteral("exposureAperture"), file.exposureAperture);
    encodeIfPresent(container, QStringLiteral("exposureShutterSpeed"), file.exposureShutterSpeed);
    encodeIfPresent(container, QStringLiteral("metadataSource"), file.metadataSource);
    encodeIfPresent(container, QStringLiteral("exposureISO"), file.exposureISO);
    encodeIfPresent(container, QStringLiteral("shotlistID"), file.shotlistID);
    return container;
}

CaptureFile Codable<CaptureFile>::decode(const QVariant& tree) {
    const QVariantMap container = keyedContainer(tree, "CaptureFile");
    CaptureFile file;
    file.id = decodeIfPresent<std::int64_t>(container, QStringLiteral("id"));
    file.path = decodeKey<QString>(container, QStringLiteral("path"));
    file.fileSize = decodeKey<std::int64_t>(container, QStringLiteral("fileSize"));
    file.starRating = decodeKey<std::int64_t>(container, QStringLiteral("starRating"));
    file.colorTag = decodeKey<ColorTag>(container, QStringLiteral("colorTag"));
    file.exposureDate = decodeIfPresent<QDateTime>(container, QStringLiteral("exposureDate"));
    file.exposureAperture = decodeIfPresent<double>(container, QStringLiteral("exposureAperture"));
    file.exposureShutterSpeed = decodeIfPresent<double>(container, QStringLiteral("exposureShutterSpeed"));
    file.metadataSource =
        decodeIfPresent<CaptureOneMetadata::Source>(container, QStringLiteral("metadataSource"));
    file.exposureISO = decodeIfPresent<std::int64_t>(container, QStringLiteral("exposureISO"));
    file.shotlistID = decodeIfPresent<std::int64_t>(container, QStringLiteral("shotlistID"));
    return file;
}

QVariant Codable<CaptureFileStatus>::encode(const CaptureFileStatus& status) {
    QVariantMap container;
    container.insert(QStringLiteral("captureFile"), Codable<CaptureFile>::encode(status.captureFile));
    // The QMap is turned into a std::map because the map Codable used here is the std::map one;
    // decode converts it back.
    container.insert(QStringLiteral("outputStatus"),
                     Codable<std::map<QString, bool>>::encode(status.outputStatus.toStdMap()));
    return container;
}

CaptureFileStatus Codable<CaptureFileStatus>::decode(const QVariant& tree) {
    const QVariantMap container = keyedContainer(tree, "CaptureFileStatus");
    CaptureFileStatus status;
    status.captureFile = decodeKey<CaptureFile>(container, QStringLiteral("captureFile"));
    // The decoded std::map is converted back into the QMap that the field holds.
    status.outputStatus =
        QMap<QString, bool>(decodeKey<std::map<QString, bool>>(container, QStringLiteral("outputStatus")));
    return status;
}

QVariant Codable<ShotInfo>::encode(const ShotInfo& info) {
    QVariantMap container;
    container.insert(QStringLiteral("shot"), Codable<Shot>::encode(info.shot));
    container.insert(QStringLiteral("captureFileCount"),
                     Codable<std::int64_t>::encode(info.captureFileCount));
    container.insert(QStringLiteral("captureFileFileSizeSum"),
                     Codable<std::int64_t>::encode(info.captureFileFileSizeSum));
    container.insert(QStringLiteral("ratedFiles"), Codable<std::int64_t>::encode(info.ratedFiles));
    container.insert(QStringLiteral("taggedFiles"), Codable<std::int64_t>::encode(info.taggedFiles));
    // outputCounts is already a std::map, so it is encoded without conversion.
    container.insert(QStringLiteral("outputCounts"),
                     Codable<std::map<QString, std::int64_t>>::encode(info.outputCounts));
    return container;
}

ShotInfo Codable<ShotInfo>::decode(const QVariant& tree) {
    const QVariantMap container = keyedContainer(tree, "ShotInfo");
    ShotInfo info;
    // The nested Shot goes through Codable<Shot>, which throws unless its tree is a keyed
    // container.
    info.shot = decodeKey<Shot>(container, QStringLiteral("shot"));
    info.captureFileCount = decodeKey<std::int64_t>(container, QStringLiteral("captureFileCount"));
    info.captureFileFileSizeSum =
        decodeKey<std::int64_t>(container, QStringLiteral("captureFileFileSizeSum"));
    info.ratedFiles = decodeKey<std::int64_t>(container, QStringLiteral("ratedFiles"));
    info.taggedFiles = decodeKey<std::int64_t>(container, QStringLiteral("taggedFiles"));
    info.outputCounts = decodeKey<std::map<QString, std::int64_t>>(container, QStringLiteral("outputCounts"));
    return info;
}

} // namespace TessExtensions
