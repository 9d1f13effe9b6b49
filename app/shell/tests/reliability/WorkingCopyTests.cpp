// Where an open document's working copy lives when folders fail, and what becomes of
// the copies of a Tessery that was killed.
#include "app/document/WorkingCopy.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/shell/tests/ShellFixture.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using TessUI::Dialogs::Alert;

// Runs in a mount namespace of its own (made before the application starts its
// threads, so they share it), where tests mount small file systems over folders.
class WorkingFolderTest : public ShellTest {
protected:
    void SetUp() override {
        privateMounts =
            ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        ShellTest::SetUp();
    }

    // A read-only file system, or a full one, over `path` until unmount().
    bool mountOver(const QString& path, bool full) {
        const QByteArray target = QFile::encodeName(path);
        if (!full) {
            return ::mount("tmpfs", target.constData(), "tmpfs", MS_RDONLY, "mode=0700") == 0;
        }
        if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=64k,mode=0700") != 0) {
            return false;
        }
        QFile filler(path + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly)) {
            return false;
        }
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
        return true;
    }

    static void unmount(const QString& path) { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }

    bool privateMounts = false;
};

QString environmentPath(const char* name) {
    return QFile::decodeName(qgetenv(name));
}

// The runtime folder, then the cache folder, then the temporary folder made
// read-only or full: the document opens while one private folder can be written,
// and when none can, the alert names each folder and why, not the document's disk.
TEST_F(WorkingFolderTest, AnUnwritableFolderGivesWayToTheNextAndTheAlertNamesEach) {
    if (!privateMounts) {
        GTEST_SKIP() << "no private mount namespace here (it needs CAP_SYS_ADMIN)";
    }
    const QString path = savedDocument(QStringLiteral("Shoot.shotlist"), 1);
    const QString runtime = environmentPath("XDG_RUNTIME_DIR");
    const QString cache = environmentPath("XDG_CACHE_HOME");
    const QString temporary = folder.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(temporary));
    const QByteArray previousTemporary = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(temporary));
    const QString ownTemporary = temporary + QStringLiteral("/tessery-%1").arg(::geteuid());

    struct Mount {
        QString folder;
        bool full;
    };
    const struct {
        const char* name;
        std::vector<Mount> mounts;
        // Where the copy lands; empty when nowhere.
        QString copies;
    } cases[] = {
        {"read-only runtime folder", {{runtime, false}}, cache + QStringLiteral("/photo.vantmere.Tessery")},
        {"and a full cache folder",
         {{runtime, false}, {cache, true}},
         ownTemporary + QStringLiteral("/photo.vantmere.Tessery")},
        {"and a read-only temporary folder", {{runtime, false}, {cache, true}, {temporary, false}}, {}},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.name);
        for (const Mount& mount : example.mounts) {
            ASSERT_TRUE(mountOver(mount.folder, mount.full)) << mount.folder.toStdString();
        }
        std::vector<Alert> alerts;
        TessUI::Dialogs::Handlers handlers;
        handlers.showAlert = [&](QWidget*, const Alert& alert) { alerts.push_back(alert); };
        const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);

        Tessery::DocumentWindow* opened = scene->openPath(path, nullptr);
        if (!example.copies.isEmpty()) {
            ASSERT_NE(opened, nullptr)
                << (alerts.empty() ? std::string() : alerts[0].failureReason.toStdString());
            EXPECT_TRUE(DocumentTesting::shotlist(opened->document())
                            .worker()
                            ->dbQueue()
                            .path()
                            .startsWith(example.copies + QLatin1Char('/')));
            controller->discard(*opened->document());
        } else {
            EXPECT_EQ(opened, nullptr);
            EXPECT_EQ(scene->newDocument(), nullptr);
            ASSERT_EQ(alerts.size(), 2u);
            EXPECT_EQ(alerts[0].description,
                      QStringLiteral("The document “Shoot.shotlist” couldn’t be opened."));
            EXPECT_EQ(alerts[1].description, QStringLiteral("A new document could not be made."));
            for (const Alert& alert : alerts) {
                const QString reason = alert.failureReason;
                EXPECT_TRUE(
                    reason.contains(QStringLiteral("“%1/photo.vantmere.Tessery” can’t be used: its disk is "
                                                   "full.")
                                        .arg(cache)))
                    << reason.toStdString();
                EXPECT_TRUE(reason.contains(
                    QStringLiteral("“%1” can’t be used: its disk is read-only.").arg(runtime)))
                    << reason.toStdString();
                EXPECT_TRUE(reason.contains(
                    QStringLiteral("“%1” can’t be used: its disk is read-only.").arg(ownTemporary)))
                    << reason.toStdString();
                EXPECT_FALSE(alert.recoverySuggestion.contains(QStringLiteral("Save the document")));
            }
        }
        for (auto mount = example.mounts.rbegin(); mount != example.mounts.rend(); ++mount) {
            unmount(mount->folder);
        }
    }
    qputenv("TMPDIR", previousTemporary);
}

class AbandonedCopyTest : public ShellTest {
protected:
    void TearDown() override {
        for (QProcess* process : {&killed, &running}) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
        }
        ShellTest::TearDown();
    }

    // The real application, on its own with `document` open.
    void start(QProcess& process, const QString& document) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TESSERY_EXECUTABLE), {document});
        ASSERT_TRUE(process.waitForStarted());
    }

    static QStringList copies() {
        return QDir(Tessery::WorkingCopy::folder())
            .entryList(QDir::Files)
            .filter(QRegularExpression(QStringLiteral("\\.shotlist$")));
    }

    // Waits for a copy that is not among `known`, open with its journal, and returns it.
    static QString newCopy(const QStringList& known) {
        QString found;
        waitUntil(
            [&] {
                for (const QString& copy : copies()) {
                    if (!known.contains(copy) &&
                        QFileInfo::exists(Tessery::WorkingCopy::folder() + QLatin1Char('/') + copy +
                                          QStringLiteral("-shm"))) {
                        found = copy;
                        return true;
                    }
                }
                return false;
            },
            30000);
        return found;
    }

    QProcess killed;
    QProcess running;
};

// A Tessery killed with its document open leaves its working copy (with its WAL and
// shared memory) behind; the next start takes it away, and a running Tessery's copy
// stays whoever looks.
TEST_F(AbandonedCopyTest, CopiesLeftByAKilledTesseryGoAtTheNextStartAndLiveOnesStay) {
    const QString first = savedDocument(QStringLiteral("First.shotlist"), 1);
    const QString second = savedDocument(QStringLiteral("Second.shotlist"), 1);
    const QString copies = Tessery::WorkingCopy::folder();

    start(killed, first);
    const QString left = newCopy({});
    ASSERT_FALSE(left.isEmpty()) << killed.readAllStandardError().toStdString();
    killed.kill();
    ASSERT_TRUE(killed.waitForFinished());
    ASSERT_TRUE(QFileInfo::exists(copies + QLatin1Char('/') + left));

    start(running, second);
    const QString live = newCopy({left});
    ASSERT_FALSE(live.isEmpty()) << running.readAllStandardError().toStdString();
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(copies + QLatin1Char('/') + left); }, 30000));
    EXPECT_EQ(QDir(copies).entryList(QDir::Files).filter(left), QStringList{});

    // What start-up runs finds the running one's copy held.
    EXPECT_EQ(Tessery::WorkingCopy::removeAbandoned(), 0);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        EXPECT_TRUE(QFileInfo::exists(copies + QLatin1Char('/') + live + QLatin1String(suffix))) << suffix;
    }
    EXPECT_EQ(running.state(), QProcess::Running);
}

// A document the user saves among the working copies is told about first, and, saved
// there, it is still there after the next start has cleared the copies left behind.
TEST_F(AbandonedCopyTest, ADocumentSavedAmongTheCopiesSurvivesTheNextStart) {
    Tessery::DocumentWindow& window = newWindow();
    const QString copies = Tessery::WorkingCopy::folder();
    const QString saved = copies + QStringLiteral("/Shoot.shotlist");
    QStringList questions;
    int answer = 1;
    TessUI::Dialogs::Handlers handlers;
    handlers.saveFile = [&](QWidget*, const TessUI::Dialogs::FileRequest&) {
        return std::optional<TessUI::Dialogs::FileChoice>({saved, QString()});
    };
    handlers.ask = [&](QWidget*, const TessUI::Dialogs::Question& question) {
        questions << question.text;
        return std::optional<int>(answer);
    };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    const QString told =
        QStringLiteral("“%1” is the folder where Tessery keeps its working copies.").arg(copies);

    EXPECT_FALSE(scene->saveAs(window));
    EXPECT_EQ(questions, QStringList{told});
    EXPECT_FALSE(QFileInfo::exists(saved));
    answer = 0;
    ASSERT_TRUE(scene->saveAs(window));
    EXPECT_EQ(questions, (QStringList{told, told}));
    ASSERT_TRUE(QFileInfo::exists(saved));
    controller->discard(*window.document());

    // A copy left by a Tessery that was killed: its going shows the sweep has run.
    const QString left = copies + QStringLiteral("/0C6F1B2E-8D34-4F7A-9B1C-5E2D7A8F9C01-x1y2z3.shotlist");
    for (const QString& path : {left, left + QStringLiteral(".lock")}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    start(running, savedDocument(QStringLiteral("Other.shotlist"), 1));
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(left); }, 30000));
    running.kill();
    running.waitForFinished();

    ASSERT_TRUE(QFileInfo::exists(saved));
    Platform::Document* reopened = controller->openDocument(saved);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->displayName(), QStringLiteral("Shoot"));
}

} // namespace
