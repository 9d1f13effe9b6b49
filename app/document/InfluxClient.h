#pragma once

#include "app/document/InfluxPoint.h"
#include "app/document/MetricsSettings.h"
#include "platform/core/Error.h"

#include <QByteArray>

namespace Tessery {

// The server refused a write.
class InfluxWriteError : public Platform::Error {
public:
    InfluxWriteError(long status, QString serverMessage);
    long status() const { return m_status; }
    QString description() const override;
    QString failureReason() const override { return m_serverMessage; }

private:
    long m_status;
    QString m_serverMessage;
};

// Writes points through the InfluxDB 2 HTTP write API: POST
// <server>/api/v2/write?org=…&bucket=…&precision=s with the token credential and
// an uncompressed line-protocol body. Request timeout 60 s, resource timeout 300 s.
class InfluxClient {
public:
    InfluxClient(QUrl server, QByteArray token, QString organization, QString bucket);

    // The address the points go to.
    QUrl writeURL() const;

    // Throws HttpTransportError when the server cannot be reached and
    // InfluxWriteError for any status other than 2xx.
    void write(const InfluxPoint& point) const;

private:
    QUrl m_server;
    QByteArray m_token;
    QString m_organization;
    QString m_bucket;
};

} // namespace Tessery
