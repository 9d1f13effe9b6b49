#pragma once

#include "platform/core/Error.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace Platform {
class UserDefaults;
}

namespace Tessery {

// Metrics settings that cannot be used as they stand.
class MetricsSettingsError : public Platform::Error {
public:
    explicit MetricsSettingsError(QString reason);
    QString description() const override;
    QString failureReason() const override { return m_reason; }

private:
    QString m_reason;
};

// Where session metrics go. Nothing is built in: the server and the token are the
// user's (or the deployment's) to supply, and without a server metrics are off.
//
// The token lives in a file of its own, readable only by the user (mode 0600, owned
// by the user, not a link): never in the settings file, which other tools read and
// back up, and never in the environment, which every helper process the application
// starts would inherit.
struct MetricsSettings {
    static inline const QString serverKey = QStringLiteral("MetricsServerURL");
    static inline const QString organizationKey = QStringLiteral("MetricsOrganization");
    static inline const QString bucketKey = QStringLiteral("MetricsBucket");
    static inline const QString defaultOrganization = QStringLiteral("tess-photo");
    static inline const QString defaultBucket = QStringLiteral("Tessery2");

    // The base address of the server; absent turns metrics off.
    std::optional<QUrl> server;
    QString organization = defaultOrganization;
    QString bucket = defaultBucket;

    // Reads the settings; throws MetricsSettingsError for a server address that is
    // not an absolute http(s) address, or plain http to a host other than this
    // computer (the token would travel in the clear).
    static MetricsSettings load(const Platform::UserDefaults& defaults);

    // "<config folder>/Tessery/metrics-token".
    static QString tokenFilePath();
    // The token, without surrounding white space. Throws MetricsSettingsError when the
    // file is missing, readable by others, not the user's own regular file, or holds
    // characters a header cannot carry.
    static QByteArray readToken(const QString& path = tokenFilePath());
};

} // namespace Tessery
