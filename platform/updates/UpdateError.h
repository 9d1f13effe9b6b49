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

    // `systemWords` are the network library's own for the log ("Couldn't connect to
    // server"); `detail` says the same in plain words.
    UpdateError(Kind kind, QString detail, long status = 0, QString systemWords = {});

    Kind kind() const { return m_kind; }
    long status() const { return m_status; }
    const QString& systemWords() const { return m_systemWords; }

    QString description() const override;
    QString failureReason() const override;
    QString recoverySuggestion() const override;

private:
    Kind m_kind;
    QString m_detail;
    long m_status;
    QString m_systemWords;
};

} // namespace Platform
