#include "app/data/AppDefaults.h"
#include "app/shell/ApplicationMain.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/testing/TestEnvironment.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "updater/TessUpdaterDelegate.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

namespace {

using ShellTesting::ShellTest;

bool anyWindowShown() {
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible()) {
            return true;
        }
    }
    return false;
}

// A data folder that cannot be made: its parent is a plain file (refused even to root).
TEST(StartupTest, aDataFolderThatCannotBeMadeEndsStartUpWithTheMessageAndNoWindow) {
    QTemporaryDir folder;
    QFile blocker(folder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(folder.filePath(QStringLiteral("blocker/data"))));

    Platform::UserDefaults defaults(folder.filePath(QStringLiteral("defaults.ini")));
    try {
        Tessery::TesseryApp app(defaults);
        ADD_FAILURE() << "start-up went on without a preset store";
    } catch (const Tessery::StartupError& failure) {
        EXPECT_STREQ(failure.what(), "Failed to create PresetManager");
    }
    EXPECT_TRUE(ShellTesting::logged(QStringLiteral("TesseryApp"),
                                     QStringLiteral("Failed to create PresetManager: ")));

    EXPECT_EQ(Tessery::runApplication(*qApp, {}), 1);
    EXPECT_FALSE(anyWindowShown());
    qputenv("XDG_DATA_HOME", previous);
}

TEST_F(ShellTest, startUpRegistersTheDefaultsAndTurnsMenuIconsOff) {
    EXPECT_TRUE(QCoreApplication::testAttribute(Qt::AA_DontShowIconsInMenus));
    // The six application defaults with their values, and the update channel's one.
    const std::pair<const char*, bool> expected[] = {
        {"Document.AutoMetadataImport", true}, {"showFileCountBadges", true},
        {"regexPreviewMode", false},           {"showOutputPaths", false},
        {"enableLiveFolders", true},           {"DefaultsKeys", true},
    };
    QVariantMap registered = defaults->registeredDefaults();
    registered.remove(QStringLiteral("TessIncludeBetas"));
    EXPECT_EQ(registered.size(), std::ssize(expected)) << registered.keys().join(' ').toStdString();
    for (const auto& [key, value] : expected) {
        const QVariant stored = registered.value(QString::fromLatin1(key));
        EXPECT_EQ(stored.typeId(), QMetaType::Bool) << key;
        EXPECT_EQ(stored.toBool(), value) << key;
    }
    // Beta releases stay off unless this build's channel is "betas".
    EXPECT_FALSE(defaults->boolValue(QStringLiteral("TessIncludeBetas")));
    EXPECT_EQ(app->updater().delegate(), static_cast<Platform::UpdaterDelegate*>(&app->updaterDelegate()));
    ASSERT_NE(app->presetManager(), nullptr);

    // A value the user stored keeps winning over the registered one.
    defaults->setValue(Tessery::DefaultsKey::showFileCountBadges, false);
    Tessery::TesseryApp again(*defaults);
    EXPECT_FALSE(defaults->boolValue(Tessery::DefaultsKey::showFileCountBadges));
}

TEST_F(ShellTest, theMenusFollowTheCommandOrderAndTheHelpAddresses) {
    Tessery::DocumentWindow& window = newWindow();
    QStringList titles;
    for (const QAction* action : window.menuBar()->actions()) {
        titles << action->text().remove(QLatin1Char('&'));
    }
    EXPECT_EQ(titles, (QStringList{"File", "Edit", "View", "Shotlist", "Window", "Help"}));

    auto* help = window.menuBar()->findChild<QMenu*>(QStringLiteral("help_menu"));
    ASSERT_NE(help, nullptr);
    QStringList items;
    for (const QAction* action : help->actions()) {
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(items,
              (QStringList{"Tessery Help", "-", "Vantmere", "Follow Us on", "-", "Check for Updates…"}));

    // An address set to empty text turns its item off when the menu next opens.
    defaults->setValue(QStringLiteral("Help.MastodonURL"), QString());
    auto* follow = help->findChild<QMenu*>(QStringLiteral("help_follow_us"));
    ASSERT_NE(follow, nullptr);
    emit follow->aboutToShow();
    auto* mastodon = follow->findChild<QAction*>(QStringLiteral("help_mastodon"));
    auto* instagram = follow->findChild<QAction*>(QStringLiteral("help_instagram"));
    ASSERT_NE(mastodon, nullptr);
    ASSERT_NE(instagram, nullptr);
    EXPECT_FALSE(mastodon->isEnabled());
    EXPECT_TRUE(instagram->isEnabled());

    auto* check = window.menuBar()->findChild<QAction*>(QStringLiteral("app_check_for_updates"));
    ASSERT_NE(check, nullptr);
    // The check runs in the background against a feed this machine cannot reach; the
    // user asked, so its failure is told through the alert seam.
    std::vector<QString> alerts;
    TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*,
                          const TessUI::Dialogs::Alert& alert) { alerts.push_back(alert.description); },
         .ask = [&](QWidget*, const TessUI::Dialogs::Question& question) -> std::optional<int> {
             alerts.push_back(question.text);
             return std::nullopt;
         }});
    check->trigger();
    EXPECT_TRUE(app->updater().isChecking() || app->updater().lastUpdateCheckDate().has_value());
    if (::Testing::waitUntil([&] { return !app->updater().isChecking(); }, 20000)) {
        EXPECT_TRUE(app->updater().lastUpdateCheckDate().has_value());
        EXPECT_EQ(alerts.size(), 1u);
    }
}

// The document commands sit in the groups the window's menus keep for them: imports and
// exports between the document commands and Settings, the View additions right after
// the sidebar command; one separator between groups, none doubled.
TEST_F(ShellTest, theDocumentCommandsSitInTheirGroupsOfTheFileAndViewMenus) {
    Tessery::DocumentWindow& window = newWindow();
    const auto items = [&](const char* menuName) {
        auto* menu = window.menuBar()->findChild<QMenu*>(QString::fromLatin1(menuName));
        EXPECT_NE(menu, nullptr) << menuName;
        QStringList texts;
        for (const QAction* action : menu ? menu->actions() : QList<QAction*>()) {
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return texts;
    };
    EXPECT_EQ(items("file_menu"), (QStringList{"New", "Open…", "Open Recent", "-", "Close", "Save",
                                               "Save As…", "Revert to Saved", "-", "Import Shotlist From",
                                               "Guided Import…", "Export", "-", "Settings…", "-", "Quit"}));
    EXPECT_EQ(items("view_menu"), (QStringList{"Hide Sidebar", "-", "File Count Badges", "Shotlist Grouping",
                                               "-", "Shotlist Overview", "All Files", "Unassigned Shots",
                                               "Missing Output", "-", "Hide Inspector", "Hide Toolbar"}));
}

} // namespace
