/*
 * Answers lookups of the named values a token context holds, and checks whether a stored value
 * fits a requested type. The base namedFields is empty, so lookups on a base context find nothing.
 * storedValue takes the first field with the key and treats an invalid variant as absent. value
 * adds a type check that accepts the same type, any type when QVariant is requested, or an integer
 * of another width whose number fits the requested range.
 */
#include "tokens/token_naming/TokenContext.h"

#include "tokens/token_naming/TextualDescription.h"

#include <limits>

namespace Quillmark {

namespace {

bool isSignedInteger(int id) {
    return id == QMetaType::Char || id == QMetaType::SChar || id == QMetaType::Short ||
           id == QMetaType::Int || id == QMetaType::Long || id == QMetaType::LongLong;
}

bool isUnsignedInteger(int id) {
    return id == QMetaType::UChar || id == QMetaType::UShort || id == QMetaType::UInt ||
           id == QMetaType::ULong || id == QMetaType::ULongLong;
}

struct IntegerRange {
    qint64 min;
    quint64 max;
};

// The bounds for each requested integer type. The signed maxima are widened to quint64 so one
// field serves both signednesses, and Char takes signed char's range.
std::optional<IntegerRange> rangeOf(int id) {
    switch (id) {
    case QMetaType::SChar:
    case QMetaType::Char:
        return IntegerRange{std::numeric_limits<signed char>::min(),
                            quint64(std::numeric_limits<signed char>::max())};
    case QMetaType::Short:
        return IntegerRange{std::numeric_limits<short>::min(), quint64(std::numeric_limits<short>::max())};
    case QMetaType::Int:
        return IntegerRange{std::numeric_limits<int>::min(), quint64(std::numeric_limits<int>::max())};
    case QMetaType::Long:
        return IntegerRange{std::numeric_limits<long>::min(), quint64(std::numeric_limits<long>::max())};
    case QMetaType::LongLong:
        return IntegerRange{std::numeric_limits<qint64>::min(), quint64(std::numeric_limits<qint64>::max())};
    case QMetaType::UChar:
        return IntegerRange{0, std::numeric_limits<unsigned char>::max()};
    case QMetaType::UShort:
        return IntegerRange{0, std::numeric_limits<unsigned short>::max()};
    case QMetaType::UInt:
        return IntegerRange{0, std::numeric_limits<unsigned int>::max()};
    case QMetaType::ULong:
        return IntegerRange{0, std::numeric_limits<unsigned long>::max()};
    case QMetaType::ULongLong:
        return IntegerRange{0, std::numeric_limits<quint64>::max()};
    default:
        return std::nullopt;
    }
}

} // namespace

bool valueMatchesType(const QVariant& value, QMetaType type) {
    if (!value.isValid()) {
        return false;
    }
    const int stored = value.metaType().id();
    const int requested = type.id();
    if (stored == requested) {
        return true;
    }
    // A request for QVariant itself accepts any stored value.
    if (type == QMetaType::fromType<QVariant>()) {
        return true;
    }
    const std::optional<IntegerRange> range = rangeOf(requested);
    // A non-integer request that does not match exactly is refused, so a stored double never
    // passes as an int.
    if (!range) {
        return false;
    }
    if (isSignedInteger(stored)) {
        const qint64 number = value.toLongLong();
        // A negative number only needs the minimum check, because casting it to quint64 would make
        // it huge. For example, a stored int 300 requested as UChar fails because 300 > 255, and
        // -1 requested as UInt fails against min 0.
        return number >= range->min && (number < 0 || quint64(number) <= range->max);
    }
    if (isUnsignedInteger(stored)) {
        // An unsigned value has no lower bound to check. For example, a stored uint 70000
        // requested as Short fails against 32767.
        return value.toULongLong() <= range->max;
    }
    return false;
}

TokenContext::~TokenContext() = default;

std::vector<NamedField> TokenContext::namedFields() const {
    return {};
}

std::optional<QVariant> TokenContext::storedValue(const QString& key) const {
    // The loop runs over the vector namedFields returns by value, so the matched value can be
    // moved out. The first field with the key decides, even when a later one holds a valid value.
    for (NamedField& field : namedFields()) {
        if (field.name == key) {
            // An invalid variant counts as missing, and the search stops at it.
            if (!field.value.isValid()) {
                return std::nullopt;
            }
            return std::move(field.value);
        }
    }
    return std::nullopt;
}

std::optional<QVariant> TokenContext::value(const QString& key, QMetaType type) const {
    std::optional<QVariant> stored = storedValue(key);
    if (!stored || !valueMatchesType(*stored, type)) {
        return std::nullopt;
    }
    return stored;
}

bool TokenContext::boolValue(const QString& key) const {
    const std::optional<QVariant> stored = storedValue(key);
    // Only a stored Bool counts. An integer 1 or the string "true" gives false.
    return stored && stored->metaType().id() == QMetaType::Bool && stored->toBool();
}

QString TokenContext::string(const QString& key) const {
    const std::optional<QVariant> stored = storedValue(key);
    return stored ? textualDescription(*stored) : QString();
}

QString TokenContext::string(const QString& key, const std::function<QString()>& defaultValue) const {
    const std::optional<QVariant> stored = storedValue(key);
    if (!stored) {
        // The default is only called when the key is missing, and an empty function gives "".
        return defaultValue ? defaultValue() : QString();
    }
    return textualDescription(*stored);
}

QString contextString(const TokenContext& context, const QString& key) {
    return context.string(key);
}

} // namespace Quillmark
