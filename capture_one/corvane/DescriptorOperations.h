#pragma once

#include "capture_one/corvane/DescriptorType.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace Corvane {

// A type-code descriptor holding 'msng'.
AppleEventDescriptor missingValue();
// True for the null descriptor and for the missing value.
bool isMissingValue(const AppleEventDescriptor& descriptor);
// A 'long' descriptor; throws DescriptorConversionError outside -2^31 ... 2^31 - 1.
AppleEventDescriptor int32Descriptor(qint64 value);
// List descriptors, item i at position i counted from 1.
AppleEventDescriptor listDescriptor(const std::vector<AppleEventDescriptor>& descriptors);
AppleEventDescriptor fileURLListDescriptor(const QList<QUrl>& urls);
AppleEventDescriptor pathListDescriptor(const QList<QUrl>& urls);
AppleEventDescriptor stringListDescriptor(const QStringList& texts);

} // namespace Corvane
