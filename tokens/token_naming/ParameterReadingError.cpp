/*
 * Builds the four kinds of parameter reading error, each with a fixed message shape. The
 * constructor gives the message to the Platform::Error base and also keeps its own copy.
 */
#include "tokens/token_naming/ParameterReadingError.h"

namespace Quillmark {

// The base is initialised before the members, so it reads message before m_message moves from it.
ParameterReadingError::ParameterReadingError(Kind kind, QStringList codingPath, QString message)
    : Platform::Error(message)
    , m_kind(kind)
    , m_codingPath(std::move(codingPath))
    , m_message(std::move(message)) {}

ParameterReadingError ParameterReadingError::keyNotFound(const QString& field, QStringList codingPath) {
    // For example, field "width" gives "Key 'width' is out of range for the parameters given."
    return {Kind::keyNotFound, std::move(codingPath),
            QStringLiteral("Key '") + field + QStringLiteral("' is out of range for the parameters given.")};
}

ParameterReadingError ParameterReadingError::typeMismatch(const QString& text, const QString& typeWord,
                                                          QStringList codingPath) {
    // For example, text "abc" with type word "Int" gives "'abc' is not convertible to Int".
    return {Kind::typeMismatch, std::move(codingPath),
            QStringLiteral("'") + text + QStringLiteral("' is not convertible to ") + typeWord};
}

ParameterReadingError ParameterReadingError::valueNotFound(QStringList codingPath) {
    return {Kind::valueNotFound, std::move(codingPath), QStringLiteral("Out of range")};
}

ParameterReadingError ParameterReadingError::dataCorrupted(QStringList codingPath, QString message) {
    return {Kind::dataCorrupted, std::move(codingPath), std::move(message)};
}

} // namespace Quillmark
