#pragma once

#include <QDir>
#include <QJsonObject>
#include <QObject>

class QLocalServer;
class QLocalSocket;

namespace Tessery {

// Answers questions about the running windows over a local socket, one JSON object per
// line each way, so an end-to-end test can find widgets by object name, read what they
// show and grab screenshots while it drives the application with real X input. It only
// reads: it never sends input or calls into the application. Screenshots are written
// into the probe's own folder and nowhere else.
class UiProbe : public QObject {
    Q_OBJECT

public:
    // Listens on "probe.sock" in `folder`, which only this user may reach.
    explicit UiProbe(const QDir& folder, QObject* parent = nullptr);

    bool listening() const;
    QString socketPath() const;

    // One request, one reply; {"error": "..."} for a request it cannot answer.
    QJsonObject answer(const QJsonObject& request) const;

    // A probe in the folder named by TESSERY_UI_PROBE, or none when it is unset or the
    // folder is not private (see isPrivateFolder).
    static UiProbe* startFromEnvironment(QObject* parent);
    // A folder of this user's alone: owned by the user, no access for group or others,
    // not a link.
    static bool isPrivateFolder(const QString& folder);

private:
    void accept();
    void read(QLocalSocket* socket);
    QJsonObject grab(const QJsonObject& request) const;

    QDir m_folder;
    QLocalServer* m_server = nullptr;
};

} // namespace Tessery
