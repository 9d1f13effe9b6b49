#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <concepts>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace Quillmark {

// One named stored field of a context, for the default lookups. An empty variant is an
// optional field that holds nothing.
struct NamedField {
    QString name;
    QVariant value;
};

// The values that tokens render, read through four keyed lookups. None of them changes the
// context and none fails: a missing key or a value of another type gives the "missing" result.
//
// A context type either overrides the lookups or lists its named fields (namedFields()); the
// default lookups take the first field whose name equals the key exactly. A type that overrides
// one overload of value() or string() adds `using TokenContext::value;` (or `::string`) so the
// other stays visible.
class TokenContext {
public:
    virtual ~TokenContext();

    // The stored value under the key when it is of the requested type. Integer requests take
    // any integer (not a truth value) that fits the requested width.
    virtual std::optional<QVariant> value(const QString& key, QMetaType type) const;

    template <typename T>
    std::optional<T> value(const QString& key) const {
        const std::optional<QVariant> found = value(key, QMetaType::fromType<T>());
        if (!found) {
            return std::nullopt;
        }
        if constexpr (std::same_as<T, QVariant>) {
            return *found;
        } else {
            return found->template value<T>();
        }
    }

    // The stored truth value; false when missing or not a truth value.
    virtual bool boolValue(const QString& key) const;

    // The stored value's textual description; "" when missing.
    virtual QString string(const QString& key) const;

    // The stored value's textual description; the producer's result (run only then) when missing.
    virtual QString string(const QString& key, const std::function<QString()>& defaultValue) const;

protected:
    // The context's named stored fields in declaration order, for the default lookups.
    virtual std::vector<NamedField> namedFields() const;

    // The raw value under the key (the default scans namedFields()); nullopt when missing.
    virtual std::optional<QVariant> storedValue(const QString& key) const;
};

// Whether a stored value answers a typed request (exact type, or integer for integer).
bool valueMatchesType(const QVariant& value, QMetaType type);

// Lookup 3 of any context: what session tokens that show a context text unchanged render.
QString contextString(const TokenContext& context, const QString& key);

} // namespace Quillmark
