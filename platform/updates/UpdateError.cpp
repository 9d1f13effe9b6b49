/*
 * Holds why an update check failed and turns it into three user-facing texts: a translated summary
 * and suggestion chosen by kind, and a reason that is the stored detail except for httpStatus,
 * where it is built from the status.
 */
#include "platform/updates/UpdateError.h"

#include <QCoreApplication>

namespace Platform {

namespace {
QString tr(const char* text) {
    return QCoreApplication::translate("UpdateError", text);
}
} // namespace

UpdateError::UpdateError(Kind kind, QString detail, long status, QString systemWords)
    : m_kind(kind)
    , m_detail(std::move(detail))
    , m_status(status)
    , m_systemWords(std::move(systemWords)) {}

QString UpdateError::description() const {
    switch (m_kind) {
    case Kind::invalidFeed:
        return tr("The update feed address is not valid.");
    case Kind::transport:
    case Kind::httpStatus:
        return tr("The update server could not be reached.");
    case Kind::malformedFeed:
        return tr("The update information could not be read.");
    }
    // Reached only for a Kind value outside the enum, so every path returns.
    return {};
}

QString UpdateError::failureReason() const {
    if (m_kind == Kind::httpStatus) {
        // For example, status 404 gives "The server answered with status 404."; any detail is
        // ignored.
        return tr("The server answered with status %1.").arg(m_status);
    }
    return m_detail;
}

QString UpdateError::recoverySuggestion() const {
    switch (m_kind) {
    case Kind::invalidFeed:
        return tr("Updates are only read from a secure (HTTPS) address.");
    case Kind::transport:
    case Kind::httpStatus:
        return tr("Check your internet connection and try again later.");
    case Kind::malformedFeed:
        return tr("Try again later.");
    }
    return {};
}

} // namespace Platform
