// Handing files to the running Tessery: only to a peer that greets as Tessery, and
// with or without a runtime folder.
#include "app/document/WorkingCopy.h"
#include "app/shell/SingleInstance.h"
#include "app/shell/tests/ShellFixture.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <algorithm>
#include <unistd.h>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;

// Names of the .shotlist files in the working-copy folder; a name that wasn't there before shows
// that a process opened a document itself.
QStringList workingCopies() {
    return QDir(Tessery::WorkingCopy::folder())
        .entryList(QDir::Files)
        .filter(QRegularExpression(QStringLiteral("\\.shotlist$")));
}

// Big-endian UTF-16 bytes of `text`, the form `QDataStream` writes a `QString` in; for example
// "Im" gives 00 49 00 6D, so a path sent that way can still be found in the received bytes.
QByteArray utf16(const QString& text) {
    QByteArray bytes;
    for (const QChar unit : text) {
        bytes.append(char(unit.unicode() >> 8)).append(char(unit.unicode() & 0xff));
    }
    return bytes;
}

class SingleInstanceTest : public ShellTest {
protected:
    // A child still running is killed and reaped before the shared fixture is torn down.
    void TearDown() override {
        if (child.state() != QProcess::NotRunning) {
            child.kill();
            child.waitForFinished();
        }
        ShellTest::TearDown();
    }

    void startTessery(const QStringList& arguments, const QProcessEnvironment& environment) {
        child.setProcessEnvironment(environment);
        // The test's folder becomes the working directory, so a bare file name argument resolves
        // to the document saved there.
        child.setWorkingDirectory(folder.path());
        child.start(QStringLiteral(TESSERY_EXECUTABLE), arguments);
        ASSERT_TRUE(child.waitForStarted());
    }

    static QProcessEnvironment offscreen() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    QProcess child;
};

// A program of the user's that listens on the socket's name gets no file: one that
// answers anything with "1" and one that never answers. The start opens the document
// in a window of its own instead, without waiting on the silent one.
TEST_F(SingleInstanceTest, AListenerThatIsNotTesseryIsHandedNothing) {
    const QString path = savedDocument(QStringLiteral("Impostor.shotlist"), 1);
    const auto socket = Tessery::SingleInstance::socketPath();
    ASSERT_TRUE(socket.has_value());
    // One impostor answers every read with "1" and the other never replies; in both cases the
    // start must open the document itself.
    const struct {
        const char* name;
        bool answers;
    } cases[] = {{"answers 1", true}, {"says nothing", false}};
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        QLocalServer impostor;
        // A socket file left by the previous case or an earlier run is removed, so `listen` can
        // take the name.
        QLocalServer::removeServer(*socket);
        ASSERT_TRUE(impostor.listen(*socket));
        QByteArray received;
        // Every pending connection is accepted and everything it sends is collected; the answering
        // case replies "1" after each read.
        QObject::connect(&impostor, &QLocalServer::newConnection, [&] {
            while (QLocalSocket* connection = impostor.nextPendingConnection()) {
                QObject::connect(connection, &QLocalSocket::readyRead, connection,
                                 [&received, connection, &example] {
                                     received += connection->readAll();
                                     if (example.answers) {
                                         connection->write("1");
                                     }
                                 });
            }
        });
        const QStringList before = workingCopies();

        startTessery({path}, offscreen());
        // The document's working copy shows that this start opened it itself.
        ASSERT_TRUE(waitUntil(
            [&] {
                const QStringList now = workingCopies();
                return std::any_of(now.begin(), now.end(),
                                   [&](const QString& copy) { return !before.contains(copy); });
            },
            30000))
            << child.readAllStandardError().toStdString();
        EXPECT_EQ(child.state(), QProcess::Running);
        // The document's name must not arrive in either 8-bit or UTF-16 form.
        EXPECT_FALSE(received.contains("Impostor")) << received.toStdString();
        EXPECT_FALSE(received.contains(utf16(QStringLiteral("Impostor"))));
        // Killed before the next case, which listens on the same socket name again.
        child.kill();
        child.waitForFinished();
    }
}

// Without a runtime folder the socket lives in a private folder in the temporary
// folder, so a second start still hands its file to the running application.
TEST_F(SingleInstanceTest, WithoutARuntimeFolderASecondStartStillHandsItsFilesOver) {
    const QString path = savedDocument(QStringLiteral("Handed.shotlist"), 1);
    const QString temporary = folder.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    // Only `socketPath()` runs with the runtime folder unset and `TMPDIR` pointed at the test's
    // folder; both values are put back straight after.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray previousTemporary = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const auto socket = Tessery::SingleInstance::socketPath();
    qputenv("XDG_RUNTIME_DIR", runtime);
    qputenv("TMPDIR", previousTemporary);
    ASSERT_TRUE(socket.has_value());
    // The socket sits in a per-user folder under the temporary folder, for example
    // `…/tmp/tessery-1000/` for effective user id 1000.
    EXPECT_TRUE(socket->startsWith(temporary + QStringLiteral("/tessery-%1/").arg(::geteuid())));
    // This process plays the running application: it listens on that path and opens whatever files
    // a peer hands over.
    Tessery::SingleInstance instance;
    ASSERT_TRUE(instance.listen(*socket));
    QObject::connect(&instance, &Tessery::SingleInstance::filesReceived, scene.get(),
                     [this](const QStringList& files) { scene->openHandedFiles(files); });

    QProcessEnvironment environment = offscreen();
    // The child gets the same variables so it works out the same socket path; its bare file name
    // resolves through the working directory.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.insert(QStringLiteral("TMPDIR"), temporary);
    startTessery({QStringLiteral("Handed.shotlist")}, environment);
    // A clean exit shows that the child handed the file over instead of opening it itself.
    ASSERT_TRUE(waitUntil([&] { return child.state() == QProcess::NotRunning; }, 60000))
        << child.readAllStandardError().toStdString();
    EXPECT_EQ(child.exitCode(), 0);
    ASSERT_TRUE(waitUntil([&] { return scene->windows().size() == 1; }));
    EXPECT_EQ(scene->windows().front()->document()->fileURL(), path);
}

// The running application opens nothing for a connection that sends paths without
// greeting as Tessery first.
TEST_F(SingleInstanceTest, PathsSentWithoutTheGreetingOpenNothing) {
    const QString path = savedDocument(QStringLiteral("Pushed.shotlist"), 1);
    const auto socket = Tessery::SingleInstance::socketPath();
    ASSERT_TRUE(socket.has_value());
    Tessery::SingleInstance instance;
    ASSERT_TRUE(instance.listen(*socket));
    QSignalSpy received(&instance, &Tessery::SingleInstance::filesReceived);

    // The frame is a `quint32` length followed by a path list streamed as `Qt_6_4`, sent with no
    // greeting ahead of it.
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    stream << QStringList{path};
    QByteArray framed;
    QDataStream frame(&framed, QIODevice::WriteOnly);
    frame << quint32(message.size());
    QLocalSocket pusher;
    pusher.connectToServer(*socket);
    ASSERT_TRUE(pusher.waitForConnected(1000));
    pusher.write(framed + message);
    pusher.flush();
    // The server drops the connection; it must emit no files and never write "1" back.
    EXPECT_TRUE(waitUntil([&] { return pusher.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(received.count(), 0);
    EXPECT_FALSE(pusher.readAll().contains('1'));
}

} // namespace
