/*
 * Builds the two conversion errors, each from a short title and a message naming the refused
 * integer or type, through the inherited error constructor.
 */
#include "capture_one/corvane/DescriptorConversionError.h"

namespace Corvane {

DescriptorConversionError DescriptorConversionError::integerOutOfRange(qint64 value) {
    return DescriptorConversionError(
        QStringLiteral("Value Out of Range"),
        QStringLiteral("The integer %1 does not fit in a 32-bit descriptor.").arg(value));
}

DescriptorConversionError DescriptorConversionError::noDescriptorForm(const QString& typeName) {
    return DescriptorConversionError(QStringLiteral("No Descriptor Form"),
                                     QStringLiteral("A %1 cannot be sent as a descriptor.").arg(typeName));
}

} // namespace Corvane
