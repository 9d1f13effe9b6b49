/*
 * Converts a validation request and its result to and from two forms: Apple event records through
 * the Corvane descriptor coders, and QVariant maps through TessExtensions' Codable. Both forms use
 * the same four key strings, so a record and a map carry the same field names. A result's counts
 * travel as a nested record or map keyed by collection name. On the descriptor side they pass
 * through the local Counts helper, and on the map side through the std::map coder.
 */
#include "capture_one/capture_one/CaptureOneValidation.h"

namespace CaptureOne {

namespace {

const QString comparatorKey = QStringLiteral("comparatorCollection");
const QString collectionsKey = QStringLiteral("collections");
const QString includeFavoritesKey = QStringLiteral("includeFavorites");
const QString resultKey = QStringLiteral("result");

// The counts as a nested record, one field per collection name.
struct Counts {
    std::map<QString, qint64> counts;

    // Takes every key the record holds rather than a fixed list, so any collection name is
    // accepted, and each value must decode as qint64.
    static Counts decode(Corvane::DescriptorDecoding& decoding) {
        const Corvane::KeyedDecoding record = decoding.container();
        Counts result;
        for (const QString& key : record.allKeys()) {
            result.counts.emplace(key, record.decode<qint64>(key));
        }
        return result;
    }

    // Writes one field per entry, in the map's ascending key order.
    void encode(Corvane::DescriptorEncoding& encoding) const {
        Corvane::DescriptorKeyedEncoding record = encoding.container();
        for (const auto& [name, count] : counts) {
            record.encode(count, name);
        }
    }
};

// Calls typeMismatch for anything other than a QVariantMap. toMap on its own would turn such a
// value into an empty map without complaint.
QVariantMap keyedContainer(const QVariant& tree) {
    if (tree.typeId() != QMetaType::QVariantMap) {
        TessExtensions::Detail::typeMismatch("a keyed container", tree);
    }
    return tree.toMap();
}

} // namespace

CaptureOneValidation::Request CaptureOneValidation::Request::decode(Corvane::DescriptorDecoding& decoding) {
    const Corvane::KeyedDecoding record =
        decoding.container(QStringList{comparatorKey, collectionsKey, includeFavoritesKey});
    return Request{record.decode<QString>(comparatorKey), record.decode<QList<QString>>(collectionsKey),
                   record.decode<bool>(includeFavoritesKey)};
}

void CaptureOneValidation::Request::encode(Corvane::DescriptorEncoding& encoding) const {
    Corvane::DescriptorKeyedEncoding record = encoding.container();
    record.encode(comparatorCollection, comparatorKey);
    // The QStringList is written as QList<QString>, the same type that decode reads back, so both
    // directions use the same list coding.
    record.encode(QList<QString>(collections), collectionsKey);
    record.encode(includeFavorites, includeFavoritesKey);
}

CaptureOneValidation::Result CaptureOneValidation::Result::decode(Corvane::DescriptorDecoding& decoding) {
    const Corvane::KeyedDecoding record = decoding.container(QStringList{comparatorKey, resultKey});
    // Counts reads the nested record, and only its map is kept in the result.
    return Result{record.decode<QString>(comparatorKey), record.decode<Counts>(resultKey).counts};
}

void CaptureOneValidation::Result::encode(Corvane::DescriptorEncoding& encoding) const {
    Corvane::DescriptorKeyedEncoding record = encoding.container();
    record.encode(comparatorCollection, comparatorKey);
    // Wrapping the map in Counts writes it as a nested record with one field per collection name.
    record.encode(Counts{result}, resultKey);
}

} // namespace CaptureOne

namespace TessExtensions {

using CaptureOne::CaptureOneValidation;

QVariant Codable<CaptureOneValidation::Request>::encode(const CaptureOneValidation::Request& request) {
    // Uses the same keys as the descriptor form. The string and bool go into the map as they are,
    // while the collections, and below the counts, go through their own Codable encoders.
    return QVariantMap{{CaptureOne::comparatorKey, request.comparatorCollection},
                       {CaptureOne::collectionsKey, Codable<QList<QString>>::encode(request.collections)},
                       {CaptureOne::includeFavoritesKey, request.includeFavorites}};
}

CaptureOneValidation::Request Codable<CaptureOneValidation::Request>::decode(const QVariant& tree) {
    const QVariantMap map = CaptureOne::keyedContainer(tree);
    return CaptureOneValidation::Request{decodeKey<QString>(map, CaptureOne::comparatorKey),
                                         decodeKey<QList<QString>>(map, CaptureOne::collectionsKey),
                                         decodeKey<bool>(map, CaptureOne::includeFavoritesKey)};
}

QVariant Codable<CaptureOneValidation::Result>::encode(const CaptureOneValidation::Result& result) {
    return QVariantMap{{CaptureOne::comparatorKey, result.comparatorCollection},
                       {CaptureOne::resultKey, Codable<std::map<QString, qint64>>::encode(result.result)}};
}

CaptureOneValidation::Result Codable<CaptureOneValidation::Result>::decode(const QVariant& tree) {
    const QVariantMap map = CaptureOne::keyedContainer(tree);
    return CaptureOneValidation::Result{decodeKey<QString>(map, CaptureOne::comparatorKey),
                                        decodeKey<std::map<QString, qint64>>(map, CaptureOne::resultKey)};
}

} // namespace TessExtensions
