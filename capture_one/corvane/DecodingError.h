/*
 * Declares the error the decoder containers throw. It holds a kind, the coding path where decoding
 * stopped and a debug text that also serves as its description, plus a key or a type name
 * depending on the kind. Instances come only from the static factories, since the constructor is
 * private.
 */
#pragma once

#include "capture_one/corvane/CodingKey.h"
#include "platform/core/Error.h"

namespace Corvane {

// Why a descriptor could not be decoded; the description is the debug text.
class DecodingError : public Platform::Error {
public:
    enum class Kind { keyNotFound, valueNotFound, dataCorrupted };

    static DecodingError keyNotFound(CodingKey key, CodingPath codingPath, QString debugDescription);
    static DecodingError valueNotFound(QString typeName, CodingPath codingPath, QString debugDescription);
    static DecodingError dataCorrupted(CodingPath codingPath, QString debugDescription);

    Kind kind() const { return m_kind; }
    const std::optional<CodingKey>& key() const { return m_key; }
    const QString& typeName() const { return m_typeName; }
    const CodingPath& codingPath() const { return m_codingPath; }
    const QString& debugDescription() const { return m_debugDescription; }

    QString description() const override { return m_debugDescription; }

private:
    DecodingError(Kind kind, CodingPath codingPath, QString debugDescription);

    Kind m_kind;
    // Set only by keyNotFound; m_typeName stays empty except for valueNotFound.
    std::optional<CodingKey> m_key;
    QString m_typeName;
    CodingPath m_codingPath;
    QString m_debugDescription;
};

} // namespace Corvane
