/*
 * Builds the decoding error text, naming the raw value's kind as String when the variant holds
 * text and as Int otherwise.
 */
#include "capture_one/capture_one/RawValueCoding.h"

namespace CaptureOne::Detail {

QString invalidRawValueText(const char* typeName, const QVariant& raw) {
    const bool isText = raw.typeId() == QMetaType::QString;
    return QStringLiteral("Cannot initialize %1 from invalid %2 value %3")
        .arg(QString::fromLatin1(typeName), isText ? QStringLiteral("String") : QStringLiteral("Int"),
             raw.toString());
}

} // namespace CaptureOne::Detail
