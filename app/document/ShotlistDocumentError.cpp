#include "app/document/ShotlistDocumentError.h"

namespace Tessery {

ShotlistDocumentError::ShotlistDocumentError(Kind kind, QString reason)
    : m_kind(kind)
    , m_reason(std::move(reason)) {}

int ShotlistDocumentError::code() const {
    return m_kind == Kind::sqlite ? 134180 : 259;
}

QString ShotlistDocumentError::description() const {
    switch (m_kind) {
    case Kind::notAShotlist:
        return QStringLiteral("The file is not a shotlist document.");
    case Kind::sqlite:
        return QStringLiteral("The operation couldn’t be completed. (%1 error %2.)")
            .arg(domain())
            .arg(code());
    }
    return {};
}

QString ShotlistDocumentError::failureReason() const {
    return m_reason;
}

} // namespace Tessery
