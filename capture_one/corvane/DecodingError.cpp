/*
 * Builds the three kinds of decoding error through one private constructor that sets the kind,
 * coding path and debug text. Each factory then fills only the extra field its kind carries, the
 * key or the type name, and leaves the other empty.
 */
#include "capture_one/corvane/DecodingError.h"

namespace Corvane {

DecodingError::DecodingError(Kind kind, CodingPath codingPath, QString debugDescription)
    : m_kind(kind)
    , m_codingPath(std::move(codingPath))
    , m_debugDescription(std::move(debugDescription)) {}

DecodingError DecodingError::keyNotFound(CodingKey key, CodingPath codingPath, QString debugDescription) {
    // Only a key-not-found error keeps the missing key, so key() has a value just for this kind.
    DecodingError error(Kind::keyNotFound, std::move(codingPath), std::move(debugDescription));
    error.m_key = std::move(key);
    return error;
}

DecodingError DecodingError::valueNotFound(QString typeName, CodingPath codingPath,
                                           QString debugDescription) {
    DecodingError error(Kind::valueNotFound, std::move(codingPath), std::move(debugDescription));
    error.m_typeName = std::move(typeName);
    return error;
}

DecodingError DecodingError::dataCorrupted(CodingPath codingPath, QString debugDescription) {
    return DecodingError(Kind::dataCorrupted, std::move(codingPath), std::move(debugDescription));
}

} // namespace Corvane
