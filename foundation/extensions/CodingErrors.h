#pragma once

#include "platform/core/Error.h"

namespace TessExtensions {

// A serialised value that does not have the expected shape.
class DecodingError : public Platform::Error {
public:
    using Platform::Error::Error;
};

// A value that cannot be written in the coder's format.
class EncodingError : public Platform::Error {
public:
    using Platform::Error::Error;
};

// A file that could not be read or written.
class FileAccessError : public Platform::Error {
public:
    FileAccessError(QString path, QString reason);

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

} // namespace TessExtensions
