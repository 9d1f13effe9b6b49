#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <cstdint>

namespace TessExtensions {

// A printf-style format that is not exactly one integer conversion.
class CounterFormatError : public Platform::Error {
public:
    explicit CounterFormatError(QString format);

    const QString& format() const { return m_format; }

private:
    QString m_format;
};

// A printf-style format for one integer ("%01d", "Take %03d", "%x"), checked before use so that
// no other conversion ever reaches printf. Literal text may hold "%%".
class CounterFormat {
public:
    // Throws CounterFormatError unless the format holds exactly one integer conversion
    // (flags "-+ #0", a width and precision of at most three digits, an optional length modifier,
    // and one of d i u o x X).
    explicit CounterFormat(const QString& format);

    QString format(std::int64_t value) const;

private:
    QString m_prefix;
    QString m_suffix;
    QByteArray m_conversion; // the one conversion, rewritten for a 64-bit argument
    bool m_unsigned = false;
};

} // namespace TessExtensions
