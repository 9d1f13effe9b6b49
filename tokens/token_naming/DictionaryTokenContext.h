/*
 * Declares a context backed by a QVariantHash that can be built from a hash, a map or a pair list,
 * and can be extended with insert. Only storedValue is overridden, so all other lookup behaviour
 * comes from TokenContext.
 */
#pragma once

#include "tokens/token_naming/TokenContext.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QVariant>
#include <initializer_list>
#include <utility>

namespace Quillmark {

// A text-keyed dictionary as a context: each lookup reads the entry under the key.
class DictionaryTokenContext final : public TokenContext {
public:
    DictionaryTokenContext() = default;
    // This constructor is implicit, so a QVariantHash can be passed wherever a context is
    // expected.
    DictionaryTokenContext(QVariantHash values)
        : m_values(std::move(values)) {}
    DictionaryTokenContext(const QVariantMap& values);
    DictionaryTokenContext(std::initializer_list<std::pair<QString, QVariant>> values);

    const QVariantHash& values() const { return m_values; }
    // Overwrites any value already stored under the key.
    void insert(const QString& key, const QVariant& value) { m_values.insert(key, value); }

protected:
    std::optional<QVariant> storedValue(const QString& key) const override;

private:
    QVariantHash m_values;
};

} // namespace Quillmark
