/*
 * Turns a positional parameter list into token fields for a field-by-field reader. The keyed view
 * reads at the index given by the length of its coding path, and each field it reads appends its
 * name, which moves reading to the next parameter. A qint64 field named "id" takes no parameter
 * and gets a random identity. An enumeration field is read through a single-value view built with
 * the path as it was before the field. The views keep a reference to the decoder's parameter list.
 */
#pragma once

#include "tokens/token_naming/ParameterConversion.h"
#include "tokens/token_naming/ParameterReadingError.h"
#include "tokens/token_naming/TextEnum.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Quillmark {

// A fresh token identity: uniform over 1 ... 2^63 - 1.
qint64 randomTokenIdentity();

// Reads a token's fields from a positional parameter list: the n-th field read (after "id",
// which gets a fresh random identity) takes the n-th parameter. Failures throw
// ParameterReadingError with the fields read so far as its path.
class ShadowTokenDecoder {
public:
    // With the default empty path, reading starts at parameter 0.
    explicit ShadowTokenDecoder(QStringList params, QStringList codingPath = {})
        : m_params(std::move(params))
        , m_codingPath(std::move(codingPath)) {}

    const QStringList& params() const { return m_params; }
    const QStringList& codingPath() const { return m_codingPath; }

    // The view for a nested value: reads exactly the parameter at the index its path gives.
    class SingleValueView {
    public:
        SingleValueView(const QStringList& params, QStringList codingPath)
            : m_params(params)
            , m_codingPath(std::move(codingPath)) {}

        const QStringList& codingPath() const { return m_codingPath; }

        // Present, never null: an optional is read like its kind.
        bool decodeNil() const { return false; }

        template <typename T>
        T decode() const {
            // An optional is unwrapped and read as its value type, so a missing parameter throws
            // instead of giving nullopt.
            if constexpr (requires {
                              typename T::value_type;
                              requires std::same_as<T, std::optional<typename T::value_type>>;
                          }) {
                return T(decode<typename T::value_type>());
            } else {
                // The path length is the index: a view with path [a, b] reads parameter 2.
                const qsizetype index = m_codingPath.size();
                if (index >= m_params.size()) {
                    // This view has no field name, so running out of parameters reports
                    // valueNotFound rather than keyNotFound.
                    throw ParameterReadingError::valueNotFound(m_codingPath);
                }
                const QString& text = m_params.at(index);
                if constexpr (TextEnum<T>) {
                    // The text must equal one of the raw texts exactly. A text that matches none
                    // is reported as corrupted data, not as a type mismatch.
                    if (const std::optional<T> value = enumFromRawValue<T>(text)) {
                        return *value;
                    }
                    throw ParameterReadingError::dataCorrupted(
                        m_codingPath, QStringLiteral("Cannot initialize ") +
                                          QString::fromUtf8(TextEnumTraits<T>::typeName) +
                                          QStringLiteral(" from invalid String value ") + text);
                } else {
                    static_assert(ScalarParameter<T>, "not a parameter field kind");
                    if (std::optional<T> value = ParameterConversion<T>::read(text)) {
                        return std::move(*value);
                    }
                    throw ParameterReadingError::typeMismatch(
                        text, QString::fromUtf8(ParameterConversion<T>::typeWord), m_codingPath);
                }
            }
        }

    private:
        // A reference into the owning decoder's list; the view reads from it and never changes it.
        const QStringList& m_params;
        QStringList m_codingPath;
    };

    // The field-by-field view; it keeps its own copy of the path, which grows as it reads.
    class KeyedView {
    public:
        KeyedView(const QStringList& params, QStringList codingPath)
            : m_params(params)
            , m_codingPath(std::move(codingPath)) {}

        const QStringList& codingPath() const { return m_codingPath; }

        // Every field is present and none is null.
        bool contains(QStringView) const { return true; }
        bool decodeNil(QStringView) const { return false; }

        template <typename T>
        T decode(QStringView name) {
            // This is checked before optionals are unwrapped, so only a plain qint64 named id is
            // replaced. It takes no parameter and leaves the path unchanged, so the next field
            // reads the same index.
            if constexpr (std::same_as<T, qint64>) {
                if (name == u"id") {
                    return randomTokenIdentity();
                }
            }
            if constexpr (requires {
                              typename T::value_type;
                              requires std::same_as<T, std::optional<typename T::value_type>>;
                          }) {
                return T(decode<typename T::value_type>(name));
            } else if constexpr (TextEnum<T>) {
                // The single-value view gets the path without the new name, so it reads the index
                // this view would read. Appending first moves the next field on. For example, with
                // path [x] the enum reads parameter 1 and leaves the path as [x, kind].
                const QStringList before = m_codingPath;
                m_codingPath.append(name.toString());
                return SingleValueView(m_params, before).decode<T>();
            } else {
                static_assert(ScalarParameter<T>, "not a parameter field kind");
                const qsizetype index = m_codingPath.size();
                if (index >= m_params.size()) {
                    // This is checked before the name is appended, so the error's path lists only
                    // the fields read before this one.
                    throw ParameterReadingError::keyNotFound(name.toString(), m_codingPath);
                }
                // The name is appended before conversion, so a type mismatch's path ends with this
                // field. For example, with params ["3", "x"], qint64 fields a then b read 3, then
                // fail on "x" with path [a, b] when "x" is not read as an Int.
                m_codingPath.append(name.toString());
                const QString& text = m_params.at(index);
                if (std::optional<T> value = ParameterConversion<T>::read(text)) {
                    return std::move(*value);
                }
                throw ParameterReadingError::typeMismatch(
                    text, QString::fromUtf8(ParameterConversion<T>::typeWord), m_codingPath);
            }
        }

    private:
        const QStringList& m_params;
        QStringList m_codingPath;
    };

    // Each call starts from the decoder's own path, so every keyed view it makes begins at the
    // same index.
    KeyedView container() const { return KeyedView(m_params, m_codingPath); }
    SingleValueView singleValueContainer() const { return SingleValueView(m_params, m_codingPath); }

private:
    QStringList m_params;
    QStringList m_codingPath;
};

} // namespace Quillmark
