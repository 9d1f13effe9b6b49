/*
 * Renders each table view in the dark appearance against the fixture document and saves it as a
 * PNG for visual inspection rather than asserting on pixels. Extra unassigned files and a changed
 * user default are set up first. One view is captured in several states in turn, since each save
 * reuses the same widget after changing a column or a default.
 */
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotFilesModel.h"
#include "app/views/tables/ShotFilesView.h"
#include "app/views/tables/ShotlistOverviewModel.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "app/views/tables/UnassignedFilesModel.h"
#include "app/views/tables/UnassignedFilesView.h"
#include "app/views/tests/TableFixtures.h"
#include "app/views/tests/ViewTesting.h"
#include "ui_kit/ui_extensions/Appearance.h"

#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QPixmap>
#include <gtest/gtest.h>

namespace {

using ViewTesting::eventually;
using ViewTesting::TableDocument;

// Saves each table, in the dark appearance with a selection, as a PNG in the build
// folder ("screenshots", suffixed with the screen scale) for a person to look at.
TEST(TableScreenshots, TablesInTheDarkAppearance) {
    TessUI::applyAppearance(*qApp);
    TableDocument document;
    const std::int64_t hero = document.shotID(QStringLiteral("Hero"));
    // Two unassigned files, one in a subfolder and one at the root, give the unassigned table the
    // two rows awaited below.
    document.addFile(QStringLiteral("Stray/Unsorted_0001.IIQ"), std::nullopt, 2, 3);
    document.addFile(QStringLiteral("Unsorted_0002.IIQ"), std::nullopt, 0, 0);
    document.defaults().setValue(QStringLiteral("showShotStatusText"), true);
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    const QString scale = QString::number(qApp->devicePixelRatio());
    const auto save = [&](QWidget& widget, const QString& name) {
        widget.resize(1100, 260);
        widget.show();
        // Settling the worker queue after showing means the grab includes the rows and layout
        // produced by the resize.
        ViewTesting::settle(document.worker().dbQueue());
        EXPECT_TRUE(widget.grab().save(folder + QStringLiteral("/%1@%2x.png").arg(name, scale)));
    };

    Tessery::ShotFilesView files(document.context(), {hero, false});
    // Hero has three capture files in the fixture.
    ASSERT_TRUE(eventually([&] { return files.model()->rowCount() == 3; }));
    files.table()->selectRow(1);
    files.table()->horizontalHeader()->showSection(Tessery::ShotFilesModel::fileSize);
    save(files, QStringLiteral("shot-files"));
    // Changed between two saves of the same view, so the second image shows the effect of this
    // default.
    document.defaults().setValue(QStringLiteral("showOutputPaths"), true);
    save(files, QStringLiteral("shot-files-paths"));
    for (int column = 0; column < files.model()->columnCount(); ++column) {
        files.table()->horizontalHeader()->showSection(column);
    }
    save(files, QStringLiteral("shot-files-every-column"));

    Tessery::ShotlistOverviewView overview(document.context());
    // The fixture has four shots.
    ASSERT_TRUE(eventually([&] { return overview.model()->rowCount() == 4; }));
    overview.table()->horizontalHeader()->showSection(Tessery::ShotlistOverviewModel::ratedPercent);
    overview.table()->selectRow(0);
    save(overview, QStringLiteral("overview"));
    overview.sortByColumn(Tessery::ShotlistOverviewModel::rawFileCount);
    save(overview, QStringLiteral("overview-sorted-by-count"));

    Tessery::UnassignedFilesView unassigned(document.context());
    ASSERT_TRUE(eventually([&] { return unassigned.model()->rowCount() == 2; }));
    save(unassigned, QStringLiteral("unassigned"));
}

} // namespace
