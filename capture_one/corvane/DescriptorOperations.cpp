/*
 * Builds the descriptors that handler calls and conversions pass around: the missing value,
 * range-checked 32-bit integers, and lists of files, paths or texts. Each list helper turns its
 * input into single descriptors in order and hands them to listDescriptor, which does all the
 * insertion.
 */
#include "capture_one/corvane/DescriptorOperations.h"

#include "capture_one/corvane/DescriptorConversionError.h"

#include <limits>

namespace Corvane {

AppleEventDescriptor missingValue() {
    return AppleEventDescriptor::typeCode(Platform::DescriptorCodes::missingValue);
}

bool isMissingValue(const AppleEventDescriptor& descriptor) {
    return descriptor == AppleEventDescriptor::nullDescriptor() || descriptor == missingValue();
}

AppleEventDescriptor int32Descriptor(qint64 value) {
    // The range check comes before the narrowing cast, so the cast never wraps. For example,
    // 2147483648 throws, while -2147483648 and 2147483647 are written unchanged.
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        throw DescriptorConversionError::integerOutOfRange(value);
    }
    return AppleEventDescriptor::int32(std::int32_t(value));
}

AppleEventDescriptor listDescriptor(const std::vector<AppleEventDescriptor>& descriptors) {
    AppleEventDescriptor list = AppleEventDescriptor::listDescriptor();
    // Positions count from 1, so vector element i goes to position i + 1. An empty vector still
    // yields a descriptor of list type, with no items.
    for (qsizetype i = 0; i < qsizetype(descriptors.size()); ++i) {
        list.insertDescriptor(descriptors[std::size_t(i)], i + 1);
    }
    return list;
}

AppleEventDescriptor fileURLListDescriptor(const QList<QUrl>& urls) {
    std::vector<AppleEventDescriptor> items;
    for (const QUrl& url : urls) {
        items.push_back(AppleEventDescriptor::fileURL(url));
    }
    return listDescriptor(items);
}

AppleEventDescriptor pathListDescriptor(const QList<QUrl>& urls) {
    std::vector<AppleEventDescriptor> items;
    for (const QUrl& url : urls) {
        // QUrl::toLocalFile gives an empty text for a URL that is not a local file, so such an
        // item becomes an empty string.
        items.push_back(AppleEventDescriptor::string(url.toLocalFile()));
    }
    return listDescriptor(items);
}

AppleEventDescriptor stringListDescriptor(const QStringList& texts) {
    std::vector<AppleEventDescriptor> items;
    for (const QString& text : texts) {
        items.push_back(AppleEventDescriptor::string(text));
    }
    return listDescriptor(items);
}

} // namespace Corvane
