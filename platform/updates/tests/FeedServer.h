#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

namespace Platform::Testing {

// A plain HTTP server on 127.0.0.1 (Python's http.server on a free port) serving the
// files of a private folder; a missing file answers 404.
class FeedServer {
public:
    FeedServer();
    ~FeedServer();

    bool isRunning() const { return m_port != 0; }
    void put(const QString& path, const QByteArray& content);
    QUrl url(const QString& path) const;

    // A feed of our format with one release per (version, download address).
    static QByteArray feed(const QList<QPair<QString, QString>>& releases);

private:
    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
};

} // namespace Platform::Testing
