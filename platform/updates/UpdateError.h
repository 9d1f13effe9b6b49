#pragma once

#include "platform/core/Error.h"

namespace Platform {

// Why an update check did not come to an answer.
class UpdateError : public Error {
public:
    enum class Kind {
        // No feed address, or one that is not HTTPS (or, where allowed, loopback HTTP).
        invalidFeed,
        // No connection, a timeout, a TLS failure, an answer that is too large.
        transport,
        // The server answered with a status other than 200.
        httpStatus,
        // The answer is not a feed of ours.
        malformedFeed,
    };

    UpdateError(Kind kind, QString detail, long status = 0);

    Kind kind() const { return m_kind; }
    long status() const { return m_status; }

    QString description() const override;
    QString failureReason() const override;
    QString recoverySuggestion() const override;

private:
    Kind m_kind;
    QString m_detail;
    long m_status;
};

} // namespace Platform
