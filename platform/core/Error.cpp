/*
 * Implements Platform::Error, whose three texts are stored as given and read through virtual
 * getters that subclasses may override. Also implements describe(), which turns any exception or
 * exception_ptr into text for a log line.
 */
#include "platform/core/Error.h"

namespace Platform {

Error::Error(QString description, QString failureReason, QString recoverySuggestion)
    : m_description(std::move(description))
    , m_failureReason(std::move(failureReason))
    , m_recoverySuggestion(std::move(recoverySuggestion)) {}

Error::~Error() = default;

QString Error::description() const {
    return m_description;
}

QString Error::failureReason() const {
    return m_failureReason;
}

QString Error::recoverySuggestion() const {
    return m_recoverySuggestion;
}

const char* Error::what() const noexcept {
    try {
        // Goes through the virtual description(), so a subclass's text reaches what(). The result
        // is cached in m_what so that the returned pointer stays valid after the call, until the
        // next what() call.
        m_what = description().toStdString();
    } catch (...) {
        return "Error";
    }
    return m_what.c_str();
}

QString describe(const std::exception& error) {
    if (const auto* own = dynamic_cast<const Error*>(&error)) {
        return own->description();
    }
    return QString::fromUtf8(error.what());
}

QString describe(const std::exception_ptr& error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const std::exception& caught) {
        return describe(caught);
    } catch (...) {
    }
    return QStringLiteral("unknown error");
}

} // namespace Platform
