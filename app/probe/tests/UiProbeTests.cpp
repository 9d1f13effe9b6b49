/*
 * Builds a main window with a File menu, a small form with one hidden label and a two-column tree,
 * then queries a UiProbe both through answer() and over its local socket. Each TEST_F gets a fresh
 * temporary folder, window and probe, constructed in member order, so the window is shown before
 * the probe exists. The cases cover widget descriptions, tree rows in on-screen column order,
 * where actions can be clicked, screenshot file-name rules, the folder privacy check and
 * line-framed socket replies.
 */
#include "app/probe/UiProbe.h"
#include "platform/testing/TestEnvironment.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QLocalSocket>
#include <QMainWindow>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using Tessery::UiProbe;

// A window with a form, a menu and a two-level tree, shown on the offscreen screen.
struct ProbeWindow : QMainWindow {
    QStandardItemModel model;
    // Kept so the tests can expand the tree and move or hide header sections.
    QTreeView* tree = nullptr;

    ProbeWindow() {
        setObjectName(QStringLiteral("probe_window"));
        setWindowTitle(QStringLiteral("Shoot"));
        QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
        file->setObjectName(QStringLiteral("file_menu"));
        // The mnemonic marks in "&File" and "&Save" are expected back as "File" and "Save".
        file->addAction(QStringLiteral("&Save"))->setObjectName(QStringLiteral("file_save"));
        auto* central = new QWidget(this);
        auto* layout = new QVBoxLayout(central);
        auto* label = new QLabel(QStringLiteral("Capture Folder:"), central);
        auto* edit = new QLineEdit(QStringLiteral("Session"), central);
        edit->setObjectName(QStringLiteral("folder_field"));
        auto* check = new QCheckBox(QStringLiteral("Read &Metadata"), central);
        check->setObjectName(QStringLiteral("auto_check"));
        check->setChecked(true);
        // The hidden label lets the texts query check that invisible widgets are left out.
        auto* hidden = new QLabel(QStringLiteral("never shown"), central);
        hidden->hide();
        tree = new QTreeView(central);
        tree->setObjectName(QStringLiteral("shots"));
        model.setHorizontalHeaderLabels({QStringLiteral("Name"), QStringLiteral("Files")});
        // A group "Set A" has one child ("Hero", "10"), followed by a top-level "Detail" row. That
        // makes 2 rows while collapsed and 3 once expanded.
        auto* set = new QStandardItem(QStringLiteral("Set A"));
        set->appendRow({new QStandardItem(QStringLiteral("Hero")), new QStandardItem(QStringLiteral("10"))});
        model.appendRow({set, new QStandardItem(QStringLiteral("10"))});
        // A dropped row, struck out, whose state is drawn as a symbol with a tool tip.
        auto* dropped = new QStandardItem(QStringLiteral("Detail"));
        QFont struck;
        struck.setStrikeOut(true);
        dropped->setFont(struck);
        // This cell has no text, only a tool tip. The rows test expects "Dropped" in this column,
        // so the reply shows the tool tip for it.
        auto* symbol = new QStandardItem;
        symbol->setToolTip(QStringLiteral("Dropped"));
        model.appendRow({dropped, symbol});
        tree->setModel(&model);
        layout->addWidget(label);
        layout->addWidget(edit);
        layout->addWidget(check);
        layout->addWidget(hidden);
        layout->addWidget(tree);
        setCentralWidget(central);
        resize(400, 400);
        // The window must be shown, because the described fields and lookups filter on isVisible.
        show();
    }
};

struct UiProbeTest : ::testing::Test {
    QTemporaryDir folder;
    ProbeWindow window;
    // Declared after the folder and window, so it is constructed last, listening in the
    // already-created temporary folder.
    UiProbe probe{QDir(folder.path())};

    QJsonObject ask(const QJsonObject& request) { return probe.answer(request); }
};

TEST_F(UiProbeTest, DescribesNamedWidgetsWithWhatTheyShow) {
    const QJsonArray edits = ask({{"cmd", "widgets"}, {"name", "folder_field"}})["widgets"].toArray();
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits[0]["text"].toString(), QStringLiteral("Session"));
    EXPECT_EQ(edits[0]["class"].toString(), QStringLiteral("QLineEdit"));
    EXPECT_EQ(edits[0]["window"].toString(), QStringLiteral("probe_window"));
    EXPECT_TRUE(edits[0]["visible"].toBool());
    EXPECT_EQ(edits[0]["rect"].toArray().size(), 4);

    // The check box was built as "Read &Metadata" and set checked in the window.
    const QJsonObject check = ask({{"cmd", "widgets"}, {"name", "auto_check"}})["widgets"][0].toObject();
    EXPECT_EQ(check["text"].toString(), QStringLiteral("Read Metadata")) << "mnemonic marks are not shown";
    EXPECT_TRUE(check["checked"].toBool());

    EXPECT_TRUE(ask({{"cmd", "widgets"}, {"name", "nothing"}})["widgets"].toArray().isEmpty());
    EXPECT_TRUE(ask({{"cmd", "ping"}})["pong"].toBool());

    // The check box is the only button expected in the probe window.
    const QJsonArray buttons = ask({{"cmd", "buttons"}, {"name", "probe_window"}})["buttons"].toArray();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]["name"].toString(), QStringLiteral("auto_check"));

    const QJsonArray texts = ask({{"cmd", "texts"}, {"name", "probe_window"}})["texts"].toArray();
    EXPECT_TRUE(texts.contains(QStringLiteral("Capture Folder:")));
    EXPECT_FALSE(texts.contains(QStringLiteral("never shown")));
}

TEST_F(UiProbeTest, ReadsTheExpandedRowsOfATree) {
    // Only the two top-level rows show while "Set A" is collapsed.
    QJsonObject rows = ask({{"cmd", "rows"}, {"name", "shots"}});
    EXPECT_EQ(rows["columns"].toArray(), (QJsonArray{"Name", "Files"}));
    ASSERT_EQ(rows["rows"].toArray().size(), 2) << "a collapsed group hides its rows";
    EXPECT_FALSE(rows["rows"][0]["expanded"].toBool());

    window.tree->expandAll();
    // Moving section 1 to position 0 puts "Files" first, so columns and cells come back as
    // "Files", "Name".
    window.tree->header()->moveSection(1, 0);
    rows = ask({{"cmd", "rows"}, {"name", "shots"}});
    const QJsonArray list = rows["rows"].toArray();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(rows["columns"].toArray(), (QJsonArray{"Files", "Name"})) << "columns in their on-screen order";
    // Row 1 is the child "Hero" at depth 1; row 0 is its group.
    EXPECT_EQ(list[1]["cells"].toArray(), (QJsonArray{"10", "Hero"}));
    EXPECT_EQ(list[1]["depth"].toInt(), 1);
    EXPECT_EQ(list[1]["rect"].toArray().size(), 4);
    // "struck" is present only on rows drawn struck out, not written as false.
    EXPECT_FALSE(list[1].toObject().contains("struck"));
    EXPECT_EQ(list[2]["cells"].toArray(), (QJsonArray{"Dropped", "Detail"}));
    EXPECT_TRUE(list[2]["struck"].toBool());

    // One row by a cell's text, also inside a group; a text no cell shows matches none.
    const QJsonArray matched = ask({{"cmd", "rows"}, {"name", "shots"}, {"match", "Hero"}})["rows"].toArray();
    ASSERT_EQ(matched.size(), 1);
    EXPECT_EQ(matched[0]["cells"].toArray(), (QJsonArray{"10", "Hero"}));
    EXPECT_EQ(matched[0]["depth"].toInt(), 1);
    // Matching compares whole cell text, so "Her" finds nothing.
    EXPECT_TRUE(ask({{"cmd", "rows"}, {"name", "shots"}, {"match", "Her"}})["rows"].toArray().isEmpty());

    // A hidden section is dropped from the column list.
    window.tree->header()->hideSection(1);
    EXPECT_EQ(ask({{"cmd", "rows"}, {"name", "shots"}})["columns"].toArray(), (QJsonArray{"Name"}));
}

TEST_F(UiProbeTest, FindsActionsWhereTheyCanBeClicked) {
    // The menu's name resolves to its title action: one place in the menu bar, because the menu
    // itself is closed.
    const QJsonObject menu = ask({{"cmd", "action"}, {"name", "file_menu"}});
    EXPECT_EQ(menu["text"].toString(), QStringLiteral("File"));
    ASSERT_EQ(menu["places"].toArray().size(), 1) << "the menu's title in the menu bar";
    EXPECT_EQ(menu["places"][0]["kind"].toString(), QStringLiteral("menubar"));

    const QJsonObject save = ask({{"cmd", "action"}, {"name", "file_save"}});
    EXPECT_EQ(save["text"].toString(), QStringLiteral("Save"));
    // A closed menu is not visible, so its action has no clickable place.
    EXPECT_TRUE(save["places"].toArray().isEmpty()) << "its menu is closed";

    EXPECT_TRUE(ask({{"cmd", "action"}, {"name", "nothing"}}).contains("error"));

    // A context menu built anew for each click leaves its earlier copy behind, closed.
    QMenu earlier(&window);
    earlier.addAction(QStringLiteral("Drop 1 Shot"))->setObjectName(QStringLiteral("toggle"));
    struct ShotMenu : QMenu {
        using QMenu::QMenu;
    };
    ShotMenu shown(&window);
    shown.addAction(QStringLiteral("Restore 1 Shot"))->setObjectName(QStringLiteral("toggle"));
    // popup() makes the menu visible, so actionGeometry gives a non-empty rectangle.
    shown.popup(window.mapToGlobal(QPoint(50, 50)));
    const QJsonObject toggle = ask({{"cmd", "action"}, {"name", "toggle"}});
    EXPECT_EQ(toggle["text"].toString(), QStringLiteral("Restore 1 Shot"));
    ASSERT_EQ(toggle["places"].toArray().size(), 1);
    EXPECT_EQ(toggle["places"][0]["kind"].toString(), QStringLiteral("menu"));
}

TEST_F(UiProbeTest, WritesScreenshotsOnlyIntoItsFolder) {
    // A plain ".png" name relative to the folder is accepted and written there.
    const QJsonObject grabbed = ask({{"cmd", "grab"}, {"name", "probe_window"}, {"file", "window.png"}});
    ASSERT_FALSE(grabbed.contains("error")) << grabbed["error"].toString().toStdString();
    EXPECT_TRUE(QFile::exists(folder.filePath("window.png")));

    // Each of these must be refused: a parent escape, a subfolder, an absolute path, a leading
    // dot, another extension, an empty name and a name with a trailing newline.
    for (const char* file :
         {"../escape.png", "sub/dir.png", "/tmp/abs.png", ".hidden.png", "shot.jpg", "", "shot.png\n"}) {
        SCOPED_TRACE(file);
        EXPECT_TRUE(ask({{"cmd", "grab"}, {"name", "probe_window"}, {"file", file}}).contains("error"));
    }
    // Also confirms that the refused escape wrote nothing outside the folder.
    EXPECT_FALSE(QFile::exists(QDir(folder.path()).absoluteFilePath("../escape.png")));
}

TEST(UiProbeFolder, ListensOnlyInAFolderOfTheUsersAlone) {
    QTemporaryDir parent;
    const QString folder = parent.filePath(QStringLiteral("probe"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString link = parent.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(folder, link));
    struct Case {
        const char* what;
        QFileDevice::Permissions permissions;
        QString path;
        bool accepted;
    };
    // Read, write and execute for the owner only.
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    const Case cases[] = {
        {"private", owner, folder, true},
        {"others may enter", owner | QFileDevice::ReadOther | QFileDevice::ExeOther, folder, false},
        {"the group may write", owner | QFileDevice::WriteGroup, folder, false},
        {"a link to a private folder", owner, link, false},
        {"missing", owner, parent.filePath(QStringLiteral("none")), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Permissions are reset on the same real folder for each case. The link case keeps
        // owner-only permissions, so only its being a link can reject it, and the missing path
        // never exists.
        ASSERT_TRUE(QFile::setPermissions(folder, c.permissions));
        EXPECT_EQ(UiProbe::isPrivateFolder(c.path), c.accepted);
    }
}

TEST_F(UiProbeTest, AnswersLineByLineOverItsSocket) {
    ASSERT_TRUE(probe.listening());
    QLocalSocket socket;
    socket.connectToServer(probe.socketPath());
    ASSERT_TRUE(socket.waitForConnected(5000));
    // Two requests in one write: a valid one and a line that is not JSON. Each should get its own
    // reply line, in order.
    socket.write("{\"cmd\":\"widgets\",\"name\":\"folder_field\"}\nnot json\n");
    QList<QJsonObject> replies;
    // waitUntil polls the lambda, and each pass drains every complete line, so both replies are
    // collected even if they arrive together.
    ASSERT_TRUE(::Testing::waitUntil([&] {
        while (socket.canReadLine()) {
            replies.append(QJsonDocument::fromJson(socket.readLine()).object());
        }
        return replies.size() == 2;
    }));
    EXPECT_EQ(replies[0]["widgets"][0]["text"].toString(), QStringLiteral("Session"));
    EXPECT_TRUE(replies[1].contains("error"));
}

} // namespace
