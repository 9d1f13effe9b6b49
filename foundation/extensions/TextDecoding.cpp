#include "foundation/extensions/TextDecoding.h"

#include <QStringDecoder>

namespace TessExtensions {

namespace {

// Stateless, so a sequence cut off at the end counts as ill-formed instead of waiting for more.
constexpr auto flags = QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom;

} // namespace

std::optional<QString> decodingUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, flags);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

QString decodingUtf8Repairing(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, flags);
    return decoder.decode(bytes);
}

} // namespace TessExtensions
