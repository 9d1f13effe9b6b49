/*
 * Builds the sentence a user sees for a CaptureOneError from its kind and file name; each kind has
 * one wording without a name and one that quotes the RAW file or package when the factory was
 * given it.
 */
#include "session_core/indexing/CaptureOneError.h"

namespace Keelstone {

QString CaptureOneError::description() const {
    switch (m_kind) {
    case Kind::invalidSidecar:
        return m_fileName.isEmpty()
                   ? QStringLiteral("The Capture One settings couldn’t be read because the folder "
                                    "“CaptureOne” holds no settings folder.")
                   : QStringLiteral("The Capture One settings of “%1” couldn’t be read because the folder "
                                    "“CaptureOne” beside it holds no settings folder.")
                         .arg(m_fileName);
    case Kind::invalidEIPManifest:
        return m_fileName.isEmpty()
                   ? QStringLiteral(
                         "The EIP package couldn’t be read because its manifest names no settings file.")
                   : QStringLiteral("The EIP package “%1” couldn’t be read because its manifest names no "
                                    "settings file.")
                         .arg(m_fileName);
    }
    // Reached only when m_kind holds a value outside the declared kinds; the description is then
    // empty.
    return {};
}

} // namespace Keelstone
