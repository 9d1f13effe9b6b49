#include "session_core/indexing/CaptureOneError.h"

namespace Keelstone {

QString CaptureOneError::description() const {
    return QStringLiteral(
               "The operation couldn’t be completed. (Keelstone.CaptureOneMetadata.CaptureOneError "
               "error %1.)")
        .arg(static_cast<int>(m_kind));
}

} // namespace Keelstone
