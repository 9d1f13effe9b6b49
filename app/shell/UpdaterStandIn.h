#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

namespace Platform {
class UserDefaults;
}

namespace Tessery {

// Stands in for the update library until it is built: an updater object with the
// members the Updates pane and "Check for Updates…" use, and its delegate. Nothing
// here talks to a network.
class UpdaterDelegate {
public:
    // Registers the beta-release default ("TessIncludeBetas", off).
    explicit UpdaterDelegate(Platform::UserDefaults& defaults);

    // The feed to follow; none while there is no feed.
    std::optional<QString> feedURLString() const { return std::nullopt; }
};

class AppUpdater : public QObject {
    Q_OBJECT

public:
    explicit AppUpdater(QObject* parent = nullptr)
        : QObject(parent) {}

    bool automaticallyChecksForUpdates = false;
    double updateCheckInterval = 86400;
    bool sendsSystemProfile = false;
    bool automaticallyDownloadsUpdates = false;
    std::optional<QDateTime> lastUpdateCheckDate;

    void setDelegate(UpdaterDelegate* delegate) { m_delegate = delegate; }
    UpdaterDelegate* delegate() const { return m_delegate; }

    // A check the user asked for; `sender` is the object that asked.
    void checkForUpdates(QObject* sender);

signals:
    void updateCheckFinished();

private:
    UpdaterDelegate* m_delegate = nullptr;
};

} // namespace Tessery
