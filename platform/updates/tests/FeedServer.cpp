#include "platform/updates/tests/FeedServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace Platform::Testing {

FeedServer::FeedServer() {
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The system's interpreter starts in a tenth of a second; a version manager's shim found
    // first on PATH can take seconds on a busy machine.
    QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty()) {
        python = QStringLiteral("python3");
    }
    m_process.start(python, {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                             QStringLiteral("0"), QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                             QStringLiteral("--directory"), m_folder.path()});
    if (!m_process.waitForStarted(10000)) {
        return;
    }
    static const QRegularExpression announced(QStringLiteral("port (\\d+)"));
    QByteArray output;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired() && m_port == 0) {
        m_process.waitForReadyRead(200);
        output += m_process.readAll();
        const auto match = announced.match(QString::fromUtf8(output));
        if (match.hasMatch()) {
            m_port = match.captured(1).toInt();
        }
    }
}

FeedServer::~FeedServer() {
    m_process.kill();
    m_process.waitForFinished(5000);
}

void FeedServer::put(const QString& path, const QByteArray& content) {
    const QString file = QDir(m_folder.path()).filePath(path);
    QDir().mkpath(QFileInfo(file).path());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(content);
    }
}

QUrl FeedServer::url(const QString& path) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2").arg(m_port).arg(path));
}

QByteArray FeedServer::feed(const QList<QPair<QString, QString>>& releases) {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<updates>\n";
    for (const auto& [version, download] : releases) {
        xml += "  <release>\n    <version>" + version.toUtf8() +
               "</version>\n    <date>2026-11-30</date>\n"
               "    <notes>Faster indexing.</notes>\n    <download>" +
               download.toUtf8() + "</download>\n  </release>\n";
    }
    return xml + "</updates>\n";
}

} // namespace Platform::Testing
