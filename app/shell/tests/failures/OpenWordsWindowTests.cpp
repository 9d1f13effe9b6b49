// What a file another program changed does to the window: a value the window cannot
// read is refused at File › Open in words naming where it is, never shown as an empty
// shotlist; an id counter at its end is told as that, not as a full disk; a write of the
// copy a document works on that SQLite refuses is told with what to do.
#include "app/data/AppDefaults.h"
#include "app/document/WorkingCopy.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "app/shell/tests/ShellFixture.h"
#include "app/shell/tests/failures/FaultyDiskShellTest.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/FaultInjectingVfs.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAction>
#include <QFileInfo>
#include <QMenuBar>
#include <sqlite3.h>

namespace {

using ShellTesting::ShellTest;
using ShellTesting::waitUntil;
using TessUI::Dialogs::Alert;

class OpenWordsWindow : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        defaults->setValue(Tessery::DefaultsKey::guidedImport, false);
    }
};

TEST_F(OpenWordsWindow, AValueTheWindowCannotReadIsRefusedAtOpenNamingItsTableColumnAndRows) {
    const QString path = savedDocument(QStringLiteral("Done.shotlist"), 3);
    DocumentTesting::sqliteCli(path, QStringLiteral("UPDATE shotlist SET status = 'done' WHERE id = 2;"));
    const QByteArray before = DocumentTesting::readFile(path);
    const std::vector<Alert> shown = openThroughTheMenu(path);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].description, QStringLiteral("The document “Done.shotlist” couldn’t be opened."));
    EXPECT_EQ(
        shown[0].failureReason,
        QStringLiteral("The shotlist holds values this version of Tessery can’t read. They are in table "
                       "shotlist, column status (1 row)."));
    EXPECT_FALSE(shown[0].recoverySuggestion.isEmpty());
    EXPECT_EQ(scene->windows().size(), 1u);
    EXPECT_EQ(DocumentTesting::readFile(path), before);
}

TEST_F(OpenWordsWindow, AddShotWhenTheShotIdsAreUsedUpSaysSoAndNotThatTheDiskIsFull) {
    const QString path = savedDocument(QStringLiteral("Counted.shotlist"), 1);
    DocumentTesting::sqliteCli(
        path,
        QStringLiteral("UPDATE sqlite_sequence SET seq = 9223372036854775807 WHERE name = 'shotlist';"));
    Tessery::DocumentWindow* window = scene->openPath(path, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->isWhole(); }));
    std::vector<Alert> shown;
    TessUI::Dialogs::Handlers handlers;
    handlers.showAlert = [&](QWidget*, const Alert& alert) { shown.push_back(alert); };
    const TessUI::Dialogs::ScopedDialogOverride dialogs(handlers);
    auto* addShot = window->findChild<QAction*>(QStringLiteral("addShot"));
    ASSERT_NE(addShot, nullptr);
    addShot->trigger();
    ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].description, QStringLiteral("The shot could not be added."));
    const QString told = shown[0].failureReason + u' ' + shown[0].recoverySuggestion;
    EXPECT_TRUE(told.contains(QStringLiteral("The table “shotlist” can take no more rows.")))
        << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("The disk is not full."))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("space"))) << told.toStdString();
    // The engine's name means nothing to the person told.
    EXPECT_FALSE(told.contains(QStringLiteral("SQLite"))) << told.toStdString();
    EXPECT_EQ(window->worker().dbQueue().read([](Platform::Sql::Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotlist")).value_or(-1);
    }),
              1);
}

} // namespace

namespace {

using Testing::FaultInjectingVfs;

// A write of the copy a document works on that SQLite refuses, as it refuses a file it
// could open only for reading, or when memory runs out: the alert of an open or of an edit
// says why and what to do, in the words every other alert has, and SQLite's own stay in
// the log.
struct RefusedCopy {
    const char* name;
    int code;
    // An open knows what fails is the copy it makes.
    const char* reason;
    const char* suggestion;
    // An edit's words hold for any file.
    const char* editReason;
    const char* editSuggestion;
    const char* sqliteWords;
};

void PrintTo(const RefusedCopy& refused, std::ostream* out) {
    *out << refused.name;
}

class WordsOfARefusedCopy : public FaultyDiskShellTest, public ::testing::WithParamInterface<RefusedCopy> {};

TEST_P(WordsOfARefusedCopy, theOpenIsToldWithWhyAndWhatToDo) {
    const QString path = savedDocument(QStringLiteral("Shoot.shotlist"), 2);
    Tessery::DocumentWindow& window = newWindow();
    std::vector<Alert> shown;
    const TessUI::Dialogs::ScopedDialogOverride dialogs(openingAnswers(path, shown));
    // The document's file is only read as it opens: what fails is the copy it works on.
    disk.onlyFilesStartingWith(Tessery::WorkingCopy::folder());
    disk.fail(FaultInjectingVfs::Operation::write, GetParam().code, FaultInjectingVfs::untilHealed);
    const Platform::LogCapture log;
    window.menuBar()->findChild<QAction*>(QStringLiteral("file_open"))->trigger();
    disk.heal();
    EXPECT_GT(disk.fired(FaultInjectingVfs::Operation::write), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].description, QStringLiteral("The document “Shoot.shotlist” couldn’t be opened."));
    EXPECT_EQ(shown[0].failureReason.toStdString(),
              QString::fromUtf8(GetParam().reason)
                  .replace(QStringLiteral("{copies}"), Tessery::WorkingCopy::folder())
                  .toStdString());
    EXPECT_EQ(shown[0].recoverySuggestion.toStdString(), GetParam().suggestion);
    const QString told = shown[0].failureReason + u' ' + shown[0].recoverySuggestion;
    for (const char* sqlite : {"database", "SQLite", "readonly", "out of memory", "while executing"}) {
        EXPECT_FALSE(told.contains(QLatin1String(sqlite), Qt::CaseInsensitive)) << sqlite;
    }
    EXPECT_EQ(log.messages().filter(QStringLiteral("Failed to open")).size(), 1);
    EXPECT_FALSE(log.messages().filter(QLatin1String(GetParam().sqliteWords)).isEmpty());
}

TEST_P(WordsOfARefusedCopy, anEditIsToldWithWhyAndWhatToDo) {
    Tessery::DocumentWindow& window = frontWindow();
    ASSERT_TRUE(waitUntil([&] { return window.isWhole(); }));
    std::vector<Alert> shown;
    const TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const Alert& alert) { shown.push_back(alert); }});
    disk.onlyFilesStartingWith(Tessery::WorkingCopy::folder());
    disk.fail(FaultInjectingVfs::Operation::write, GetParam().code, FaultInjectingVfs::untilHealed);
    auto* addShot = window.findChild<QAction*>(QStringLiteral("addShot"));
    ASSERT_NE(addShot, nullptr);
    addShot->trigger();
    ASSERT_TRUE(waitUntil([&] { return !shown.empty(); }));
    disk.heal();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].description, QStringLiteral("The shot could not be added."));
    // A task of the document's worker: what to do stands in its own paragraph, below why.
    EXPECT_EQ(shown[0].failureReason.toStdString(),
              std::string(GetParam().editReason) + "\n\n" + GetParam().editSuggestion);
    for (const char* sqlite : {"database", "SQLite", "readonly", "out of memory"}) {
        EXPECT_FALSE(shown[0].failureReason.contains(QLatin1String(sqlite), Qt::CaseInsensitive)) << sqlite;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, WordsOfARefusedCopy,
    ::testing::Values(
        // Told of the folder of the copies, which the user may not know of, not of the file.
        RefusedCopy{
            "readOnly", SQLITE_READONLY,
            "Tessery couldn’t make the copy of the shotlist it works on. The folder “{copies}”, where "
            "Tessery keeps the copy of each open document it works on, can’t be written: it or its disk "
            "is read-only.",
            "Make that folder writable for you, then open the document again.",
            "The document’s file can’t be written, as it or its folder is read-only.",
            "Check that its disk isn’t read-only and that you may write the file and its folder, then try "
            "again.",
            "readonly"},
        RefusedCopy{"outOfMemory", SQLITE_NOMEM, "There isn’t enough memory.",
                    "Close other documents or programs, then try again.", "There isn’t enough memory.",
                    "Close other documents or programs, then try again.", "out of memory"}),
    [](const ::testing::TestParamInfo<RefusedCopy>& info) { return std::string(info.param.name); });

} // namespace
