// A file manager for the reveal tests: owns org.freedesktop.FileManager1 on the session
// bus of its environment and answers each ShowItems call only after the delay given as
// its argument, in milliseconds. It prints "ready" once it owns the name, "asked" with
// the call's items as the call arrives and "answered" just before its answer goes out.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace {

void say(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

class LateFileManager : public QDBusVirtualObject {
public:
    explicit LateFileManager(int delay)
        : m_delay(delay) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QStringLiteral("ShowItems") || message.arguments().isEmpty()) {
            return false;
        }
        say(QStringLiteral("asked ") + message.arguments().front().toStringList().join(QLatin1Char(' ')));
        message.setDelayedReply(true);
        QTimer::singleShot(m_delay, this, [connection, reply = message.createReply()] {
            say(QStringLiteral("answered"));
            QDBusConnection(connection).send(reply);
        });
        return true;
    }

private:
    int m_delay;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int delay = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0;
    LateFileManager fileManager(delay);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager) ||
        !bus.registerService(QStringLiteral("org.freedesktop.FileManager1"))) {
        say(QStringLiteral("failed"));
        return 1;
    }
    say(QStringLiteral("ready"));
    return QCoreApplication::exec();
}
