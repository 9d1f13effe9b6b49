/*
 * Converts Capture One collections and their details between three forms: four-character kind
 * codes, the Apple event descriptors that scripts return, and QVariant trees for the Codable
 * layer. A six-entry table pairs each Kind with its code and serves both directions by linear
 * search. Information::fromDescriptor reads a positional list reply. The Codable specialisations
 * write and read keyed maps, leaving out rules and folder when they are absent.
 */
#include "capture_one/capture_one/CaptureOneCollection.h"

#include "capture_one/capture_one/RawValueCoding.h"

#include <array>

namespace CaptureOne {

namespace {

constexpr std::array<std::pair<CaptureOneCollection::Kind, const char*>, 6> kinds{{
    {CaptureOneCollection::Kind::album, "CCal"},
    {CaptureOneCollection::Kind::catalogFolder, "CCff"},
    {CaptureOneCollection::Kind::favorite, "CCfv"},
    {CaptureOneCollection::Kind::group, "CCgp"},
    {CaptureOneCollection::Kind::project, "CCpj"},
    {CaptureOneCollection::Kind::smartAlbum, "CCsm"},
}};

} // namespace

// Returns an empty QString for a Kind that is not in the table, such as an integer cast outside
// the six declared kinds.
QString CaptureOneCollection::rawValue(Kind kind) {
    for (const auto& [candidate, raw] : kinds) {
        if (candidate == kind) {
            return QString::fromLatin1(raw);
        }
    }
    return QString();
}

// Compares exactly and case-sensitively against each code. An unknown or differently cased code
// gives nullopt.
std::optional<CaptureOneCollection::Kind> CaptureOneCollection::kindFromRawValue(const QString& rawValue) {
    for (const auto& [kind, raw] : kinds) {
        if (rawValue == QLatin1String(raw)) {
            return kind;
        }
    }
    return std::nullopt;
}

Corvane::AppleEventDescriptor CaptureOneCollection::Information::toDescriptor() const {
    return Corvane::AppleEventDescriptor::nullDescriptor();
}

std::optional<CaptureOneCollection::Information>
CaptureOneCollection::Information::fromDescriptor(const Corvane::AppleEventDescriptor& descriptor) {
    // Items are read by position: 1 is the name, 2 the kind code, 3 the folder, 4 the rules and 5
    // the variant count.
    const auto item = [&descriptor](qsizetype index) { return descriptor.descriptorAtIndex(index); };
    const auto name = item(1);
    const auto nameText = name ? name->stringValue() : std::nullopt;
    const auto kindItem = item(2);
    const auto kindText = kindItem ? kindItem->stringValue() : std::nullopt;
    const auto count = item(5);
    // The name, the kind text and the count item are required, and if any one is missing the whole
    // reply is rejected. Folder and rules may be absent.
    if (!nameText || !kindText || !count) {
        return std::nullopt;
    }
    const auto kind = kindFromRawValue(*kindText);
    // A kind text that is not one of the six codes also rejects the reply.
    if (!kind) {
        return std::nullopt;
    }
    Information information;
    information.collectionName = *nameText;
    information.kind = *kind;
    // A count that is not a number reads as 0, as the descriptor reads it.
    information.variantCount = count->int32Value().value_or(0);
    if (const auto folder = item(3)) {
        information.folder = folder->fileURLValue();
    }
    if (const auto rules = item(4)) {
        information.rules = rules->stringValue();
    }
    return information;
}

} // namespace CaptureOne

namespace TessExtensions {

namespace {

using CaptureOne::CaptureOneCollection;

// These key names are shared by the encoders and decoders below, so each must be the same on the
// writing and reading sides.
const QString collectionNameKey = QStringLiteral("collectionName");
const QString kindKey = QStringLiteral("kind");
const QString variantCountKey = QStringLiteral("variantCount");
const QString rulesKey = QStringLiteral("rules");
const QString folderKey = QStringLiteral("folder");

// Anything that is not a QVariantMap goes to Detail::typeMismatch before the map is read.
QVariantMap keyedContainer(const QVariant& tree) {
    if (tree.typeId() != QMetaType::QVariantMap) {
        Detail::typeMismatch("a keyed container", tree);
    }
    return tree.toMap();
}

} // namespace

// A collection is written as a map that holds only its name, and decode reads back only that key.
QVariant Codable<CaptureOneCollection>::encode(const CaptureOneCollection& collection) {
    return QVariantMap{{collectionNameKey, collection.collectionName}};
}

CaptureOneCollection Codable<CaptureOneCollection>::decode(const QVariant& tree) {
    return CaptureOneCollection{decodeKey<QString>(keyedContainer(tree), collectionNameKey)};
}

QVariant Codable<CaptureOneCollection::Kind>::encode(CaptureOneCollection::Kind kind) {
    return CaptureOneCollection::rawValue(kind);
}

// Decodes the text first and then maps it to a Kind. Text that is not one of the six codes throws
// DecodingError.
CaptureOneCollection::Kind Codable<CaptureOneCollection::Kind>::decode(const QVariant& tree) {
    const QString raw = Codable<QString>::decode(tree);
    if (const auto kind = CaptureOneCollection::kindFromRawValue(raw)) {
        return *kind;
    }
    throw DecodingError(CaptureOne::Detail::invalidRawValueText("Kind", tree));
}

// The name, kind code and variantCount always go in. The rules and folder keys appear only when
// set, and the folder is stored as its fully encoded URL text.
QVariant
Codable<CaptureOneCollection::Information>::encode(const CaptureOneCollection::Information& information) {
    QVariantMap map{{collectionNameKey, information.collectionName},
                    {kindKey, CaptureOneCollection::rawValue(information.kind)},
                    {variantCountKey, Codable<qint64>::encode(information.variantCount)}};
    if (information.rules) {
        map.insert(rulesKey, *information.rules);
    }
    if (information.folder) {
        map.insert(folderKey, information.folder->toString(QUrl::FullyEncoded));
    }
    return map;
}

CaptureOneCollection::Information Codable<CaptureOneCollection::Information>::decode(const QVariant& tree) {
    const QVariantMap map = keyedContainer(tree);
    CaptureOneCollection::Information information;
    information.collectionName = decodeKey<QString>(map, collectionNameKey);
    information.kind = decodeKey<CaptureOneCollection::Kind>(map, kindKey);
    information.variantCount = decodeKey<qint64>(map, variantCountKey);
    // A missing key leaves rules unset, and a present key is decoded as an optional string.
    if (map.contains(rulesKey)) {
        information.rules = Codable<std::optional<QString>>::decode(map.value(rulesKey));
    }
    if (map.contains(folderKey)) {
        // A folder value that decodes to no text leaves folder unset. Text is parsed in strict
        // mode, and an invalid URL throws DecodingError.
        if (const auto text = Codable<std::optional<QString>>::decode(map.value(folderKey))) {
            const QUrl url(*text, QUrl::StrictMode);
            if (!url.isValid()) {
                throw DecodingError(QStringLiteral("Invalid URL string."));
            }
            information.folder = url;
        }
    }
    return information;
}

} // namespace TessExtensions
