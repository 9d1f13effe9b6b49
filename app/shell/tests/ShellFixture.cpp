#include "app/shell/tests/ShellFixture.h"

#include "app/document/tests/DocumentFixtures.h"
#include "platform/log/LogStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

namespace ShellTesting {

void ShellTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    defaults = std::make_unique<Platform::UserDefaults>(folder.filePath(QStringLiteral("defaults.ini")));
    app = std::make_unique<Tessery::TesseryApp>(*defaults);
    controller = &Platform::DocumentController::shared();
    scene = std::make_unique<Tessery::DocumentScene>(*app, *controller);
}

void ShellTest::TearDown() {
    scene.reset();
    for (Platform::Document* document : controller->documents()) {
        controller->discard(*document);
    }
    app.reset();
}

Tessery::DocumentWindow& ShellTest::newWindow() {
    Tessery::DocumentWindow* window = scene->newDocument();
    EXPECT_NE(window, nullptr);
    if (window == nullptr) {
        throw std::runtime_error("no window");
    }
    DocumentTesting::finish(window->document()->seeding());
    DocumentTesting::drainMainThread();
    return *window;
}

QString ShellTest::savedDocument(const QString& name, int shots) {
    Platform::Document* document = controller->newDocument();
    auto& shotlist = DocumentTesting::shotlist(document);
    DocumentTesting::finish(shotlist.seeding());
    for (int shot = 0; shot < shots; ++shot) {
        DocumentTesting::finish(shotlist.worker()->addShot());
    }
    const QString path = folder.filePath(name);
    controller->saveAs(*document, path);
    controller->discard(*document);
    return path;
}

bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    const QDeadlineTimer deadline(milliseconds);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

bool logged(const QString& category, const QString& prefix) {
    for (const Platform::LogEntry& entry : Platform::LogStore::shared().entries()) {
        if (entry.category == category && entry.message.startsWith(prefix)) {
            return true;
        }
    }
    return false;
}

} // namespace ShellTesting
