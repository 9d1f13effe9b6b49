/*
 * Builds and sends the write request for one point and turns a refused write into an
 * InfluxWriteError with the server's status and message. writeURL joins the configured base
 * address with the write path and query; write sends the point's line-protocol text there with the
 * token header, and an HttpTransportError from perform passes through untouched.
 */
#include "app/document/InfluxClient.h"

#include "app/document/HttpExchange.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace Tessery {

InfluxWriteError::InfluxWriteError(long status, QString serverMessage)
    : m_status(status)
    , m_serverMessage(std::move(serverMessage)) {}

QString InfluxWriteError::description() const {
    // Example: status 401 with message "unauthorized access" reads "The metrics server refused the
    // data (HTTP status 401): unauthorized access"; without a message the text ends after the
    // parenthesis.
    QString text = QStringLiteral("The metrics server refused the data (HTTP status %1)").arg(m_status);
    if (!m_serverMessage.isEmpty()) {
        text += QStringLiteral(": ") + m_serverMessage;
    }
    return text;
}

InfluxClient::InfluxClient(QUrl server, QByteArray token, QString organization, QString bucket)
    : m_server(std::move(server))
    , m_token(std::move(token))
    , m_organization(std::move(organization))
    , m_bucket(std::move(bucket)) {}

QUrl InfluxClient::writeURL() const {
    QUrl url = m_server;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    url.setPath(path + QStringLiteral("/api/v2/write"));
    // Percent-encoding keeps an "&" or "=" in the organization or bucket from starting another
    // parameter.
    const QByteArray query = "org=" + QUrl::toPercentEncoding(m_organization) +
                             "&bucket=" + QUrl::toPercentEncoding(m_bucket) + "&precision=s";
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

void InfluxClient::write(const InfluxPoint& point) const {
    HttpExchange exchange;
    exchange.method = "POST";
    exchange.url = writeURL();
    exchange.headers = {{"Authorization", "Token " + m_token},
                        {"Content-Type", "text/plain; charset=utf-8"},
                        {"Accept", "application/json"}};
    exchange.body = point.lineProtocol();
    const HttpExchange::Response response = exchange.perform();
    if (response.status < 200 || response.status >= 300) {
        const QJsonDocument answer = QJsonDocument::fromJson(response.body);
        QString message = answer.object().value(QStringLiteral("message")).toString();
        // A JSON object without "message" leaves the message empty; any other body, such as plain
        // text or HTML, gives its first 200 bytes.
        if (message.isEmpty() && !answer.isObject()) {
            message = QString::fromUtf8(response.body.left(200)).trimmed();
        }
        throw InfluxWriteError(response.status, message);
    }
}

} // namespace Tessery
