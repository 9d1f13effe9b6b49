/*
 * Codes CreateFavorites both as an Apple event record and as a QVariant map, using the same two
 * keys. Both forms therefore name their fields identically.
 */
#include "capture_one/capture_one/CreateFavorites.h"

namespace CaptureOne {

namespace {

// Shared by the descriptor and QVariant coding below; renaming one changes both encoded forms.
const QString dirNamesKey = QStringLiteral("dirNames");
const QString setCaptureKey = QStringLiteral("setCapture");

} // namespace

CreateFavorites CreateFavorites::decode(Corvane::DescriptorDecoding& decoding) {
    // The container is opened with both keys listed before either value is decoded.
    const Corvane::KeyedDecoding record = decoding.container(QStringList{dirNamesKey, setCaptureKey});
    return CreateFavorites{record.decode<QList<QString>>(dirNamesKey), record.decode<bool>(setCaptureKey)};
}

void CreateFavorites::encode(Corvane::DescriptorEncoding& encoding) const {
    Corvane::DescriptorKeyedEncoding record = encoding.container();
    record.encode(QList<QString>(dirNames), dirNamesKey);
    record.encode(setCapture, setCaptureKey);
}

} // namespace CaptureOne

namespace TessExtensions {

QVariant Codable<CaptureOne::CreateFavorites>::encode(const CaptureOne::CreateFavorites& value) {
    return QVariantMap{{CaptureOne::dirNamesKey, Codable<QList<QString>>::encode(value.dirNames)},
                       {CaptureOne::setCaptureKey, value.setCapture}};
}

CaptureOne::CreateFavorites Codable<CaptureOne::CreateFavorites>::decode(const QVariant& tree) {
    // A tree that is not a map goes to Detail::typeMismatch before any key is read.
    if (tree.typeId() != QMetaType::QVariantMap) {
        Detail::typeMismatch("a keyed container", tree);
    }
    const QVariantMap map = tree.toMap();
    return CaptureOne::CreateFavorites{decodeKey<QList<QString>>(map, CaptureOne::dirNamesKey),
                                       decodeKey<bool>(map, CaptureOne::setCaptureKey)};
}

} // namespace TessExtensions
