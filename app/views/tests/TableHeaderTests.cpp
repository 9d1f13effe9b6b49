// Column titles are read whole: in the dark appearance, each shown section's label area,
// beside a sort indicator, holds its title as drawn at one and two device pixels per
// point, at a table's default widths and once every column is shown and fitted in.
#include "app/views/tables/ColumnCustomization.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotFilesModel.h"
#include "app/views/tables/ShotFilesView.h"
#include "app/views/tables/ShotlistOverviewModel.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "app/views/tables/UnassignedFilesView.h"
#include "app/views/tests/TableFixtures.h"
#include "app/views/tests/ViewTesting.h"
#include "ui_kit/ui_extensions/Appearance.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionHeader>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace {

using ViewTesting::TableDocument;

// The width `title` takes when drawn in `font` at `ratio` device pixels per point.
int drawnWidth(const QString& title, const QFont& font, qreal ratio) {
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setFont(font);
    const QRectF bound =
        painter.boundingRect(QRectF(0, 0, 100000, 1000), Qt::AlignLeft | Qt::AlignVCenter, title);
    return static_cast<int>(std::ceil(bound.width()));
}

// The titles whose label area, at the width the table gives the section, is narrower
// than the title drawn bold (as a highlighted section draws it), with a sort indicator.
QStringList cutTitles(const QHeaderView& header, qreal ratio) {
    QStringList cut;
    const QAbstractItemModel* model = header.model();
    for (int logical = 0; logical < header.count(); ++logical) {
        if (header.isSectionHidden(logical)) {
            continue;
        }
        QStyleOptionHeader option;
        option.initFrom(&header);
        option.state |= QStyle::State_Horizontal;
        option.orientation = Qt::Horizontal;
        option.section = logical;
        option.rect = QRect(0, 0, header.sectionSize(logical), header.height());
        option.text = model->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
        option.sortIndicator = QStyleOptionHeader::SortDown;
        const QRect label = header.style()->subElementRect(QStyle::SE_HeaderLabel, &option, &header);
        QFont font = header.font();
        font.setBold(true);
        const int needed = drawnWidth(option.text, font, ratio);
        if (needed > label.width()) {
            cut << QStringLiteral("%1 (%2 > %3)").arg(option.text).arg(needed).arg(label.width());
        }
    }
    return cut;
}

// Every column shown, through the header's own column menu.
void showEveryColumn(QHeaderView& header) {
    auto* customization = header.findChild<Tessery::ColumnCustomization*>();
    ASSERT_NE(customization, nullptr);
    std::unique_ptr<QMenu> menu(customization->makeMenu(nullptr));
    for (QAction* action : menu->actions()) {
        if (!action->isChecked()) {
            action->trigger();
        }
    }
}

class TableHeaders : public ::testing::TestWithParam<qreal> {};

TEST_P(TableHeaders, everyTitleAndItsSortIndicatorFitTheWidthItsColumnIsGiven) {
    const qreal ratio = GetParam();
    TessUI::applyAppearance(*qApp);
    TableDocument document;
    const auto shown = [&](QWidget& widget) {
        widget.resize(1100, 260);
        widget.show();
        ViewTesting::settle(document.worker().dbQueue());
    };

    const auto expectWhole = [&](const QHeaderView& header, const char* where) {
        const QStringList cut = cutTitles(header, ratio);
        EXPECT_TRUE(cut.isEmpty()) << where << ": " << cut.join(QStringLiteral(", ")).toStdString();
    };
    // Every column shown, then fitted in as the window is made narrower.
    const auto everyColumnFitted = [&](QWidget& widget, QHeaderView& header) {
        showEveryColumn(header);
        widget.resize(1000, 260);
        ViewTesting::settle(document.worker().dbQueue());
    };

    Tessery::ShotlistOverviewView overview(document.context());
    shown(overview);
    QHeaderView& overviewHeader = *overview.table()->horizontalHeader();
    overview.sortByColumn(Tessery::ShotlistOverviewModel::rawFileCount);
    expectWhole(overviewHeader, "overview");
    everyColumnFitted(overview, overviewHeader);
    expectWhole(overviewHeader, "overview, every column");

    Tessery::ShotFilesView files(document.context(), {std::nullopt, false});
    shown(files);
    QHeaderView& filesHeader = *files.table()->horizontalHeader();
    expectWhole(filesHeader, "all files");
    everyColumnFitted(files, filesHeader);
    expectWhole(filesHeader, "all files, every column");

    Tessery::UnassignedFilesView unassigned(document.context());
    shown(unassigned);
    QHeaderView& unassignedHeader = *unassigned.table()->horizontalHeader();
    expectWhole(unassignedHeader, "unassigned files");
    everyColumnFitted(unassigned, unassignedHeader);
    expectWhole(unassignedHeader, "unassigned files, every column");
}

INSTANTIATE_TEST_SUITE_P(PixelRatios, TableHeaders, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<qreal>& info) {
                             return QStringLiteral("x%1").arg(info.param).toStdString();
                         });

} // namespace
