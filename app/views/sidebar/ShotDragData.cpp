/*
 * Writes a shot id into drag data as decimal digits, both under the private type and as plain
 * text, and reads it back only from the private type through the strict decimal parser.
 */
#include "app/views/sidebar/ShotDragData.h"

#include <QMimeData>
#include <QRegularExpression>

namespace Tessery::ShotDragData {

std::unique_ptr<QMimeData> make(std::int64_t shotID) {
    auto data = std::make_unique<QMimeData>();
    const QByteArray digits = QByteArray::number(qint64(shotID));
    data->setData(mimeType, digits);
    data->setText(QString::fromLatin1(digits));
    return data;
}

bool carriesShot(const QMimeData& data) {
    return data.hasFormat(mimeType);
}

std::optional<std::int64_t> shotID(const QMimeData& data) {
    if (!carriesShot(data)) {
        return std::nullopt;
    }
    // Plain text alone never reaches the parser; a drag without the private type gives nullopt.
    return parseShotID(QString::fromUtf8(data.data(mimeType)));
}

std::optional<std::int64_t> parseShotID(const QString& text) {
    // \A and \z anchor the whole string, so spaces, a newline or any other extra character fail
    // the match.
    static const QRegularExpression integer(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!integer.match(text).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok, 10);
    // Digits beyond the signed 64-bit range match the pattern but fail the conversion, so ok is
    // false and the result is nullopt, e.g. for "9223372036854775808".
    return ok ? std::optional<std::int64_t>(value) : std::nullopt;
}

} // namespace Tessery::ShotDragData
