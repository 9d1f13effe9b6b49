/*
 * Builds FileAccessError's message from the path and the reason, and keeps the path for path().
 */
#include "foundation/extensions/CodingErrors.h"

namespace TessExtensions {

FileAccessError::FileAccessError(QString path, QString reason)
    : Platform::Error(QStringLiteral("The file “%1” could not be accessed: %2").arg(path, reason))
    , m_path(std::move(path)) {}

} // namespace TessExtensions
