/*
 * Builds a menu bar with five standard menus, installs the document menus on it, and checks where
 * they sit, their shortcuts, and how their items follow the document held by a FocusedDocument.
 * Each test makes its own TestDocument instances; focusing one through setContext lets the items
 * read its folders, grouping and window state and act on that document's worker alone. Updates
 * after a change of focus or settings are awaited with waitUntil, and per-document settings are
 * read back from the document file through sqliteCli.
 */
#include "app/data/tests/Printers.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/views/menus/DocumentMenus.h"
#include "app/views/menus/FocusedDocument.h"
#include "app/views/tests/ViewTestDocument.h"
#include "platform/testing/TestEnvironment.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using ViewTesting::TestDocument;

class DocumentMenuBar : public ::testing::Test {
protected:
    DocumentMenuBar() {
        bar.addMenu(QStringLiteral("&File"));
        bar.addMenu(QStringLiteral("&Edit"));
        bar.addMenu(QStringLiteral("&View"));
        bar.addMenu(QStringLiteral("&Window"));
        bar.addMenu(QStringLiteral("&Help"));
        // The five menus exist before installation, so the test can see where the document menu is
        // inserted among them.
        menus = installDocumentMenus(&bar, defaults.defaults(), focused);
    }

    QAction* item(const char* name) const {
        // A missing item fails the test with its name in the message.
        QAction* action = menus->item(QString::fromLatin1(name));
        EXPECT_NE(action, nullptr) << name;
        return action;
    }

    void focus(TestDocument& doc) { focused.setContext(doc.context()); }

    // The enabling of the four folder items, in a fixed order.
    std::vector<bool> folderItems() const {
        std::vector<bool> enabled;
        for (const char* name :
             {"importCaptureFolder", "indexCaptureFolder", "readMetadata", "indexOutputFolder"}) {
            enabled.push_back(item(name)->isEnabled());
        }
        return enabled;
    }

    TestDocument defaults; // holds the user defaults of the test
    FocusedDocument focused;
    QMenuBar bar;
    DocumentMenus* menus = nullptr;
};

TEST_F(DocumentMenuBar, MenusSitInTheirPlacesWithDistinctShortcuts) {
    QStringList titles;
    for (QAction* action : bar.actions()) {
        titles << action->text();
    }
    // The document menu goes between View and Window.
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&View", "Shotlist", "&Window", "&Help"}));
    QStringList shortcuts;
    // Shortcuts are gathered from every action under the bar, and a duplicate would make the
    // unique list shorter, for example two "Ctrl+I" giving one unique entry against two.
    for (QAction* action : bar.findChildren<QAction*>()) {
        if (!action->shortcut().isEmpty()) {
            shortcuts << action->shortcut().toString();
        }
    }
    QStringList unique = shortcuts;
    unique.removeDuplicates();
    EXPECT_EQ(unique.size(), shortcuts.size()) << shortcuts.join(' ').toStdString();
    EXPECT_EQ(item("importTextFile")->shortcut(), QKeySequence(QStringLiteral("Ctrl+I")));
    EXPECT_EQ(item("importCaptureFolder")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+I")));
    EXPECT_EQ(item("guidedImport")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+I")));
    EXPECT_EQ(item("showMissingOutput")->shortcut(), QKeySequence(QStringLiteral("Ctrl+4")));
    EXPECT_EQ(item("sessionSettings")->shortcut(), QKeySequence(QStringLiteral("Ctrl+<")));
}

// Folder items are enabled by the focused document's bookmarks; without a focused
// document they are off and the others do nothing.
TEST_F(DocumentMenuBar, FolderItemsFollowTheFocusedDocumentsBookmarks) {
    // With no document focused, all four folder items are off, and triggering other items does
    // nothing.
    EXPECT_EQ(folderItems(), (std::vector<bool>{false, false, false, false}));
    item("importTextFile")->trigger();
    item("guidedImport")->trigger();
    item("sessionSettings")->trigger();

    TestDocument captureOnly;
    captureOnly.setFolders(true, false);
    TestDocument outputOnly;
    outputOnly.setFolders(false, true);
    TestDocument neither;
    struct Case {
        TestDocument* doc;
        std::vector<bool> enabled;
    };
    // The capture-only document comes back last, so the items turn on again after a document with
    // neither folder.
    const Case cases[] = {
        {&captureOnly, {true, true, true, false}},
        {&outputOnly, {false, false, false, true}},
        {&neither, {false, false, false, false}},
        {&captureOnly, {true, true, true, false}},
    };
    for (const Case& c : cases) {
        focus(*c.doc);
        // Waits, because the items update after the focus changes rather than at once.
        ASSERT_TRUE(::Testing::waitUntil([&] { return folderItems() == c.enabled; }));
    }
    // Clearing the focus turns the items off without waiting.
    focused.setContext(std::nullopt);
    EXPECT_EQ(folderItems(), (std::vector<bool>{false, false, false, false}));
}

// Each item raises its request on the focused worker once; a second trigger sends no second notice
// and the other document is never touched.
TEST_F(DocumentMenuBar, ItemsRaiseTheFocusedWorkersFlagsOnce) {
    TestDocument doc;
    doc.setFolders(true, false);
    TestDocument other;
    focus(doc);
    ASSERT_TRUE(::Testing::waitUntil([&] { return item("importCaptureFolder")->isEnabled(); }));
    SessionWorker& worker = doc.worker();
    struct Case {
        const char* item;
        WindowRequest request;
    };
    const Case cases[] = {
        {"importTextFile", WindowRequest::presentFileImporter},
        {"importCaptureFolder", WindowRequest::presentShotImporter},
        {"guidedImport", WindowRequest::presentWizard},
        {"sessionSettings", WindowRequest::showSettings},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QSignalSpy spy(&worker.window(), &WindowState::requestChanged);
        item(c.item)->trigger();
        EXPECT_TRUE(worker.window().raised(c.request));
        item(c.item)->trigger(); // already shown: no second notice
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).value<WindowRequest>(), c.request);
        EXPECT_FALSE(other.worker().window().raised(c.request));
    }

    const std::pair<const char*, ContentViewSelection::Kind> sections[] = {
        {"showUnassigned", ContentViewSelection::Kind::unassigned},
        {"showAllFiles", ContentViewSelection::Kind::allCaptureFiles},
        {"showMissingOutput", ContentViewSelection::Kind::missingOutput},
        {"showOverview", ContentViewSelection::Kind::overview},
    };
    // Each section item is triggered twice but changes the navigation only once.
    for (const auto& [name, kind] : sections) {
        QSignalSpy spy(&worker.window(), &WindowState::navigationChanged);
        item(name)->trigger();
        item(name)->trigger();
        EXPECT_EQ(worker.window().navigation(), ContentViewSelection::section(kind)) << name;
        EXPECT_EQ(spy.count(), 1) << name;
    }

    // "Delete Shotlist" and the report items start worker operations on the focused one.
    doc.addShot(QStringLiteral("Hero"));
    other.addShot(QStringLiteral("Kept"));
    item("deleteShotlist")->trigger();
    item("shotlistReport")->trigger();
    ASSERT_TRUE(
        ::Testing::waitUntil([&] { return worker.window().raised(WindowRequest::presentReportExporter); }));
    ASSERT_TRUE(::Testing::waitUntil([&] {
        return worker.dbQueue().read([](Platform::Sql::Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM shotlist"));
        }) == 0;
    }));
    EXPECT_FALSE(other.worker().window().raised(WindowRequest::presentReportExporter));
}

// Grouping is written to each document's own file as sidebarNestingMode (status 2, set list 1,
// none 0), and the checked item follows whichever document is focused.
TEST_F(DocumentMenuBar, GroupingIsStoredPerDocumentAndMarkedFromTheFocusedOne) {
    TestDocument first;
    TestDocument second;
    const auto marked = [&] {
        for (const char* name : {"groupingNone", "groupingSetList", "groupingStatus"}) {
            if (item(name)->isChecked()) {
                return QString::fromLatin1(name);
            }
        }
        return QString();
    };
    EXPECT_EQ(marked(), QStringLiteral("groupingNone"));
    // With no focused document, the trigger changes neither the mark nor any file.
    item("groupingStatus")->trigger(); // no focused document: ignored
    EXPECT_EQ(marked(), QStringLiteral("groupingNone"));

    focus(first);
    item("groupingStatus")->trigger();
    ASSERT_TRUE(::Testing::waitUntil([&] { return marked() == QStringLiteral("groupingStatus"); }));
    EXPECT_EQ(DocumentTesting::sqliteCli(first.path(),
                                         QStringLiteral("SELECT sidebarNestingMode FROM documentSettings")),
              QStringLiteral("2"));
    EXPECT_EQ(DocumentTesting::sqliteCli(second.path(),
                                         QStringLiteral("SELECT sidebarNestingMode FROM documentSettings")),
              QStringLiteral("0"));

    focus(second);
    ASSERT_TRUE(::Testing::waitUntil([&] { return marked() == QStringLiteral("groupingNone"); }));
    item("groupingSetList")->trigger();
    ASSERT_TRUE(::Testing::waitUntil([&] { return marked() == QStringLiteral("groupingSetList"); }));
    EXPECT_EQ(DocumentTesting::sqliteCli(second.path(),
                                         QStringLiteral("SELECT sidebarNestingMode FROM documentSettings")),
              QStringLiteral("1"));
    focus(first);
    ASSERT_TRUE(::Testing::waitUntil([&] { return marked() == QStringLiteral("groupingStatus"); }));
}

// The badges item is checked at first, clears the user default when triggered, and becomes checked
// again when the default is set back to true.
TEST_F(DocumentMenuBar, FileCountBadgesToggleTheUserDefault) {
    QAction* badges = item("fileCountBadges");
    EXPECT_TRUE(badges->isChecked());
    badges->trigger();
    EXPECT_FALSE(defaults.defaults().boolValue(QStringLiteral("showFileCountBadges")));
    defaults.defaults().setValue(QStringLiteral("showFileCountBadges"), true);
    ASSERT_TRUE(::Testing::waitUntil([&] { return badges->isChecked(); }));
}

} // namespace
