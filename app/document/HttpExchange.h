#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QUrl>
#include <chrono>

namespace Tessery {

// A request that did not reach the server or got no complete answer (no
// connection, a timeout, a TLS failure).
class HttpTransportError : public Platform::Error {
public:
    HttpTransportError(QString host, QString reason);
    QString description() const override;
    QString failureReason() const override { return m_reason; }

private:
    QString m_host;
    QString m_reason;
};

// One HTTP exchange over libcurl: no proxy, no redirects followed, only http and
// https, TLS peers verified.
struct HttpExchange {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // How long to wait for the connection and, once connected, for the next byte.
    std::chrono::seconds requestTimeout{60};
    // How long the whole exchange may take.
    std::chrono::seconds resourceTimeout{300};

    struct Response {
        long status = 0;
        QByteArray body;
    };

    // Throws HttpTransportError; any status the server sends is a response.
    Response perform() const;
};

} // namespace Tessery
