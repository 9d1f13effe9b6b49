#include "app/data/AppDefaults.h"
#include "app/data/presets/PresetStore.h"
#include "app/data/tests/PresetStoreAccess.h"
#include "app/shell/ApplicationMain.h"
#include "app/shell/tests/ShellFixture.h"
#include "platform/testing/TestEnvironment.h"
#include "platform/testing/TestFiles.h"
#include "ui_kit/ui_extensions/Dialogs.h"
#include "updater/TessUpdaterDelegate.h"

#include <QApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <ostream>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The user's data folder of this test process (private to it).
QString dataHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString storeFolder() {
    return dataHome() + QStringLiteral("/Tessery");
}

QString storePath() {
    return storeFolder() + QStringLiteral("/Presets.db");
}

using Testing::writeFile;

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs SQL on the store through a connection of its own, as another program would.
void sqliteExec(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    sqlite3_free(message);
    sqlite3_close(db);
}

// A store written by the application itself, holding presets with long patterns so
// that it spans many pages.
void writeStore(int presets) {
    const auto manager = Tessery::openPresetStore();
    for (int index = 0; index < presets; ++index) {
        Tessery::TokenPreset preset = manager->createPreset(Tessery::PresetKind::capture);
        preset.name = QStringLiteral("Kept %1").arg(index);
        preset.pattern = QString(1000, QLatin1Char('p'));
        manager->savePreset(preset);
    }
}

// The folder made read-only, to root as well (the immutable flag), until destroyed.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(QString path)
        : m_path(std::move(path)) {
        ::chmod(QFile::encodeName(m_path).constData(), 0555);
        if (::access(QFile::encodeName(m_path).constData(), W_OK) == 0) {
            m_immutable = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), m_path}) == 0;
        }
    }
    ~ReadOnlyFolder() {
        if (m_immutable) {
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), m_path});
        }
        ::chmod(QFile::encodeName(m_path).constData(), 0755);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    bool holds() const {
        QTemporaryFile probe(m_path + QStringLiteral("/probe-XXXXXX"));
        return !probe.open();
    }

private:
    QString m_path;
    bool m_immutable = false;
};

struct StoreCase {
    const char* name;
    std::function<void()> prepare;
    // The path the alert names.
    std::function<QString()> named;
    const char* reason;
    // Kept in memory rather than moved aside and made anew.
    bool inMemory;
};

void PrintTo(const StoreCase& storeCase, std::ostream* out) {
    *out << storeCase.name;
}

class StartupReliability : public ::testing::TestWithParam<StoreCase> {};

// Runs the application as `main` does, answering its alerts, and ends its event loop
// once a window is on screen. Returns the exit code.
int startAndQuit(std::vector<TessUI::Dialogs::Alert>& alerts, bool& windowShown) {
    TessUI::Dialogs::ScopedDialogOverride dialogs(
        {.showAlert = [&](QWidget*, const TessUI::Dialogs::Alert& alert) { alerts.push_back(alert); },
         .ask = [](QWidget*, const TessUI::Dialogs::Question&) -> std::optional<int> {
             return std::nullopt;
         }});
    QDeadlineTimer deadline(30000);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QThread::currentThread()->loopLevel() != 1) {
            return;
        }
        windowShown = anyWindowShown();
        if (windowShown || deadline.hasExpired()) {
            QCoreApplication::exit(windowShown ? 0 : 2);
        }
    });
    poll.start(20);
    return Tessery::runApplication(*qApp, {});
}

// A store that cannot be opened as it is never stops the application: the failure is
// logged, then told in one alert naming the file and the reason; an unreadable store
// is moved aside (its bytes kept) and a new one made, and where the folder cannot be
// written the presets live in memory.
TEST_P(StartupReliability, theApplicationStartsAndSaysWhatBecameOfTheStore) {
    const StoreCase& storeCase = GetParam();
    storeCase.prepare();
    if (::testing::Test::HasFatalFailure() || ::testing::Test::IsSkipped()) {
        return;
    }
    const QByteArray before = QFileInfo(storePath()).isFile() ? contentOf(storePath()) : QByteArray();

    std::vector<TessUI::Dialogs::Alert> alerts;
    bool windowShown = false;
    EXPECT_EQ(startAndQuit(alerts, windowShown), 0);
    EXPECT_TRUE(windowShown);
    EXPECT_TRUE(ShellTesting::logged(QStringLiteral("TesseryApp"),
                                     QStringLiteral("Failed to create PresetManager: ")));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].description.contains(QStringLiteral("\u201c%1\u201d").arg(storeCase.named())))
        << alerts[0].description.toStdString();
    EXPECT_TRUE(alerts[0].failureReason.contains(QString::fromUtf8(storeCase.reason)))
        << alerts[0].failureReason.toStdString();
    EXPECT_EQ(alerts[0].recoverySuggestion.contains(QStringLiteral("in memory")), storeCase.inMemory)
        << alerts[0].recoverySuggestion.toStdString();

    if (!storeCase.inMemory) {
        const QString aside =
            storePath() + QStringLiteral(".damaged-") + QDate::currentDate().toString(Qt::ISODate);
        EXPECT_TRUE(QFileInfo::exists(aside));
        EXPECT_EQ(contentOf(aside), before);
        EXPECT_TRUE(alerts[0].recoverySuggestion.contains(QFileInfo(aside).fileName()));
        // The new store is sound and starts empty.
        const auto manager = Tessery::openPresetStore();
        EXPECT_TRUE(
            Tessery::PresetStoreAccess::queue(*manager).read(&Tessery::PresetManager::fetchAll).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stores, StartupReliability,
    ::testing::Values(
        StoreCase{"notADatabase", [] { writeFile(storePath(), QByteArray(4096, 'x')); }, storePath,
                  "It is damaged, or it isn’t a preset store.", false},
        StoreCase{"truncatedToItsHeader",
                  [] {
                      writeStore(1);
                      writeFile(storePath(), contentOf(storePath()).left(100));
                  },
                  storePath, "It is damaged: part of it can’t be read.", false},
        StoreCase{"truncatedHalfway",
                  [] {
                      writeStore(40);
                      const QByteArray whole = contentOf(storePath());
                      writeFile(storePath(), whole.left(whole.size() / 2));
                  },
                  storePath, "It is damaged: part of it can’t be read.", false},
        StoreCase{"aFolderNamedLikeTheStore", [] { ASSERT_TRUE(QDir().mkpath(storePath())); }, storePath,
                  "It is a folder", false},
        // Sound databases that are not stores Tessery can use: the alert
        // says what is wrong with the file, not that another program holds it.
        StoreCase{"aTableOfPresetsWithoutItsPatternColumn",
                  [] {
                      writeStore(1);
                      sqliteExec(storePath(), "ALTER TABLE tokenPreset DROP COLUMN pattern");
                  },
                  storePath, "Its table of presets lacks the column \u201cpattern\u201d.", false},
        StoreCase{"anotherProgramsDatabase",
                  [] {
                      QDir().mkpath(storeFolder());
                      sqliteExec(storePath(), "CREATE TABLE contacts (name TEXT)");
                  },
                  storePath, "It is a database of another kind", false},
        StoreCase{"aTableOfPresetsTesseryDidNotMake",
                  [] {
                      QDir().mkpath(storeFolder());
                      sqliteExec(storePath(), "CREATE TABLE tokenPreset (id INTEGER PRIMARY KEY, "
                                              "name TEXT, kind TEXT, pattern TEXT)");
                  },
                  storePath, "not made by Tessery", false},
        StoreCase{"aFileWhereTheDataFolderBelongs", [] { writeFile(storeFolder(), "not a folder"); },
                  storeFolder, "A part of its path is a file, not a folder.", true}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// A data folder that cannot be written: the saved presets are still offered, from
// memory, and the store file is left as it was.
TEST(ReadOnlyStoreReliability, aReadOnlyDataFolderKeepsTheSavedPresetsInMemory) {
    writeStore(2);
    const QByteArray before = contentOf(storePath());
    ReadOnlyFolder readOnly(storeFolder());
    if (!readOnly.holds()) {
        GTEST_SKIP() << "no way to make a folder read-only for this user here";
    }
    std::vector<TessUI::Dialogs::Alert> alerts;
    bool windowShown = false;
    EXPECT_EQ(startAndQuit(alerts, windowShown), 0);
    EXPECT_TRUE(windowShown);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_TRUE(alerts[0].description.contains(storeFolder()));
    // In plain words, a sentence: not the system's "Read-only file system".
    EXPECT_EQ(alerts[0].failureReason, QStringLiteral("You don’t have permission to write there."));
    EXPECT_TRUE(alerts[0].recoverySuggestion.contains(QStringLiteral("in memory")));

    TessUI::Dialogs::ScopedDialogOverride quiet(
        {.showAlert = [](QWidget*, const TessUI::Dialogs::Alert&) {}});
    Platform::UserDefaults defaults(QDir(dataHome()).filePath(QStringLiteral("../defaults.ini")));
    Tessery::TesseryApp app(defaults);
    auto& presets = *app.presetManager();
    EXPECT_TRUE(ShellTesting::waitUntil([&] {
        Platform::assertMainThread();
        return presets.presets().size() == 2;
    }));
    // Changes are kept for the session.
    presets.createPreset(Tessery::PresetKind::output);
    EXPECT_TRUE(ShellTesting::waitUntil([&] {
        Platform::assertMainThread();
        return presets.presets().size() == 3;
    }));
    EXPECT_EQ(contentOf(storePath()), before);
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
