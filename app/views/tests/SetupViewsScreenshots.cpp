/*
 * Renders the settings sheet, guided setup wizard, stats view and information window into PNG
 * files for a person to inspect, and skips when the target folder variable is empty. It seeds a
 * SettingsSheetFixture with a capture folder holding nested subfolders and five captureFile rows
 * with varied star ratings and colour tags, so the views have content to draw. Each widget goes
 * through the save helper, which shows it, lets the database queue settle and then grabs it.
 */
#include "app/views/inspector/StatsView.h"
#include "app/views/settings/DocumentSettingsView.h"
#include "app/views/setup/SessionWizard.h"
#include "app/views/status/ShotlistHUD.h"
#include "app/views/tests/SettingsSheetFixture.h"
#include "app/views/tests/ViewTesting.h"
#include "session_core/database/DocumentSettings.h"
#include "ui_kit/ui_extensions/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace Tessery;

namespace {

// Saves pictures of the sheets with realistic content for a person to look at; runs
// only when TESSERY_SCREENSHOT_DIR names a folder (under xvfb-run for real fonts).
TEST(SetupViewsScreenshots, SaveForReview) {
    const QString folder = qEnvironmentVariable("TESSERY_SCREENSHOT_DIR");
    if (folder.isEmpty()) {
        GTEST_SKIP() << "TESSERY_SCREENSHOT_DIR is not set";
    }
    // mkpath also creates any missing parent folders, so a target folder that does not exist yet
    // still works.
    QDir().mkpath(folder);
    // The palette is set application-wide before any widget is built, so every picture uses the
    // dark appearance.
    qApp->setPalette(TessUI::darkPalette());
    ViewTesting::SettingsSheetFixture fixture;
    QTemporaryDir capture;
    // Four leaf folders two levels deep under the temporary capture folder give the views real
    // subfolders to list.
    for (const char* path : {"Lookbook/Look 01", "Lookbook/Look 02", "Lookbook/Look 03", "Details/Bag 01"}) {
        QDir(capture.path()).mkpath(path);
    }
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(capture.path()), std::nullopt,
                                           fixture.worker->dbQueue());
    fixture.run(
        QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag) VALUES "
                       "('a', 1, 1, 1), ('b', 1, 3, 2), ('c', 1, 3, 4), ('d', 1, 5, 7), ('e', 1, 4, 5)"));
    // Showing comes before settling, so database reads started when the widget appears are
    // delivered before grab() paints it.
    const auto save = [&](QWidget& widget, const QString& name) {
        widget.show();
        ViewTesting::settle(fixture.worker->dbQueue());
        widget.grab().save(QDir(folder).filePath(name));
    };
    DocumentSettingsView sheet(fixture.context());
    save(sheet, QStringLiteral("settings-sheet-session.png"));
    // The second sheet picture shows the selection switched from the session to the fixture's jpeg
    // pattern.
    sheet.setSelection(DocumentSettingsSelection::pattern(fixture.jpeg, true));
    save(sheet, QStringLiteral("settings-sheet-pattern.png"));
    SessionWizard wizard(fixture.context(), std::nullopt);
    wizard.resize(900, 700);
    save(wizard, QStringLiteral("guided-setup.png"));
    StatsView stats(fixture.context());
    stats.resize(700, 360);
    save(stats, QStringLiteral("stats.png"));
    ShotlistHUD hud(fixture.worker->uuid(), *fixture.defaults);
    hud.resize(300, 125);
    save(hud, QStringLiteral("information-window.png"));
}

} // namespace
