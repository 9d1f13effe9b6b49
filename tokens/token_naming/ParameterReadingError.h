#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <QStringList>

namespace Quillmark {

// Why a token could not be read from its parameter list: the kind, the names of the fields
// read up to the failure, and the message (also the error's description).
class ParameterReadingError : public Platform::Error {
public:
    enum class Kind { keyNotFound, typeMismatch, valueNotFound, dataCorrupted };

    ParameterReadingError(Kind kind, QStringList codingPath, QString message);

    static ParameterReadingError keyNotFound(const QString& field, QStringList codingPath);
    static ParameterReadingError typeMismatch(const QString& text, const QString& typeWord,
                                              QStringList codingPath);
    static ParameterReadingError valueNotFound(QStringList codingPath);
    static ParameterReadingError dataCorrupted(QStringList codingPath, QString message);

    Kind kind() const { return m_kind; }
    const QStringList& codingPath() const { return m_codingPath; }
    const QString& message() const { return m_message; }

private:
    Kind m_kind;
    QStringList m_codingPath;
    QString m_message;
};

} // namespace Quillmark
