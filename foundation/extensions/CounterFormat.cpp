/*
 * Parses a printf-style counter format into a literal prefix, one checked integer conversion and a
 * literal suffix. It then formats a 64-bit value by passing only that conversion to snprintf. The
 * constructor walks the format once, switching the literal target from prefix to suffix after the
 * conversion.
 */
#include "foundation/extensions/CounterFormat.h"

#include <cstdio>

namespace TessExtensions {

namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

CounterFormatError::CounterFormatError(QString format)
    : Platform::Error(
          QStringLiteral("The counter format \"%1\" is not a format for exactly one integer.").arg(format))
    , m_format(std::move(format)) {}

CounterFormat::CounterFormat(const QString& format) {
    bool found = false;
    // Literal characters go to the prefix until the conversion is found, then to the suffix. A
    // "%%" pair becomes a single "%" in whichever part is current.
    QString* literal = &m_prefix;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c != u'%') {
            literal->append(c);
            ++i;
            continue;
        }
        // A lone trailing "%" falls through to the directive parse and throws, because no
        // conversion follows it.
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            literal->append(u'%');
            i += 2;
            continue;
        }
        // A second conversion is rejected, so the format consumes exactly one argument.
        if (found) {
            throw CounterFormatError(format);
        }
        ++i;
        QByteArray directive("%");
        while (i < format.size() && QStringLiteral("-+ #0").contains(format[i])) {
            directive.append(format[i].toLatin1());
            ++i;
        }
        // Part 0 reads the width and part 1 a precision introduced by "."; each is limited to
        // three digits. "%0999d" passes and "%1000d" throws. A "*" width is never copied, so no
        // extra argument can be requested.
        for (int part = 0; part < 2; ++part) {
            if (part == 1) {
                if (i >= format.size() || format[i] != u'.') {
                    break;
                }
                directive.append('.');
                ++i;
            }
            int digits = 0;
            while (i < format.size() && isDigit(format[i])) {
                directive.append(format[i].toLatin1());
                ++i;
                // Bounded so a format cannot ask for a huge buffer.
                if (++digits > 3) {
                    throw CounterFormatError(format);
                }
            }
        }
        // Any length modifier is accepted; the value is always passed as 64 bits.
        static const QString lengths = QStringLiteral("hljztq");
        // Length modifiers are skipped, not copied: "%hd" and "%ld" both end up as "%lld" below.
        while (i < format.size() && lengths.contains(format[i])) {
            ++i;
        }
        if (i >= format.size()) {
            throw CounterFormatError(format);
        }
        const QChar conversion = format[i];
        if (!QStringLiteral("diuoxX").contains(conversion)) {
            throw CounterFormatError(format);
        }
        // d and i print the value as signed; u, o, x and X print it as unsigned, so -1 with "%x"
        // gives ffffffffffffffff.
        m_unsigned = conversion != u'd' && conversion != u'i';
        // Adding "ll" makes the directive match the long long argument that format passes; "Take
        // %03d" stores "%03lld" with prefix "Take ".
        directive.append("ll");
        directive.append(conversion.toLatin1());
        m_conversion = directive;
        ++i;
        found = true;
        literal = &m_suffix;
    }
    if (!found) {
        throw CounterFormatError(format);
    }
}

QString CounterFormat::format(std::int64_t value) const {
    // Width and precision are at most 999, so the output stays near 1000 characters plus a sign or
    // base prefix, which fits in this buffer.
    char buffer[1100];
    int length = 0;
    if (m_unsigned) {
        length = std::snprintf(buffer, sizeof buffer, m_conversion.constData(),
                               static_cast<unsigned long long>(value));
    } else {
        length =
            std::snprintf(buffer, sizeof buffer, m_conversion.constData(), static_cast<long long>(value));
    }
    const QString number =
        length < 0 ? QString() : QString::fromLatin1(buffer, std::min<int>(length, sizeof buffer - 1));
    return m_prefix + number + m_suffix;
}

} // namespace TessExtensions
