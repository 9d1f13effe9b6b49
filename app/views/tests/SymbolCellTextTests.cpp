// The cells the tables draw as symbols (colour tag, rating, shot status) say what they
// show to assistive technology, and leave their display text unset so that a reader
// falls back to that text.
#include "app/views/cells/TableRoles.h"
#include "app/views/tables/RecordTableView.h"
#include "app/views/tables/ShotFilesModel.h"
#include "app/views/tables/ShotFilesView.h"
#include "app/views/tables/ShotlistOverviewModel.h"
#include "app/views/tables/ShotlistOverviewView.h"
#include "app/views/tables/UnassignedFilesModel.h"
#include "app/views/tables/UnassignedFilesView.h"
#include "app/views/tests/TableFixtures.h"
#include "platform/testing/ModelTesting.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <gtest/gtest.h>

namespace {

using Tessery::ShotFilesModel;
using Tessery::UnassignedFilesModel;
using ViewTesting::eventually;
using ViewTesting::TableDocument;

// What a screen reader hears for a cell: the name of the table's accessible cell.
QString spokenName(QAbstractItemView& table, int row, int column) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&table);
    if (!accessible || !accessible->tableInterface()) {
        return QStringLiteral("<no accessible table>");
    }
    QAccessibleInterface* cell = accessible->tableInterface()->cellAt(row, column);
    return cell ? cell->text(QAccessible::Name) : QStringLiteral("<no accessible cell>");
}

struct FileCase {
    int rating;
    int tag;
    const char* tagText;
    const char* ratingText;
};

// Stored ratings outside 0...5 read as the stars the delegate draws for them.
const std::vector<FileCase> fileCases{
    {0, 0, "None", "No rating"}, {1, 1, "Red", "1 star"},        {2, 2, "Orange", "2 stars"},
    {3, 3, "Yellow", "3 stars"}, {4, 4, "Green", "4 stars"},     {5, 5, "Blue", "5 stars"},
    {9, 6, "Pink", "5 stars"},   {-1, 7, "Purple", "No rating"},
};

// Checks the tag and rating cells of every case's row in one file table.
template <typename Model>
void expectFileCellTexts(QAbstractItemView& table, const Model& model, const std::vector<std::int64_t>& ids) {
    for (std::size_t at = 0; at < fileCases.size(); ++at) {
        const FileCase& expected = fileCases[at];
        const std::optional<int> row = model.rowOfKey(ids[at]);
        ASSERT_TRUE(row) << expected.rating << " " << expected.tag;
        const QModelIndex tag = model.index(*row, Model::colorTag);
        const QModelIndex rating = model.index(*row, Model::rating);
        EXPECT_EQ(tag.data(Qt::AccessibleTextRole).toString().toStdString(), expected.tagText);
        EXPECT_EQ(rating.data(Qt::AccessibleTextRole).toString().toStdString(), expected.ratingText);
        EXPECT_EQ(spokenName(table, *row, Model::colorTag).toStdString(), expected.tagText);
        EXPECT_EQ(spokenName(table, *row, Model::rating).toStdString(), expected.ratingText);
        // The delegates still paint from the stored values, and nothing else is drawn.
        EXPECT_EQ(tag.data(Tessery::TableRole::colorTag).toInt(), expected.tag);
        EXPECT_EQ(rating.data(Tessery::TableRole::starRating).toInt(), expected.rating);
        EXPECT_FALSE(tag.data(Qt::DisplayRole).isValid());
        EXPECT_FALSE(rating.data(Qt::DisplayRole).isValid());
        // Only the symbol cells read out a text of their own.
        EXPECT_FALSE(model.index(*row, Model::filename).data(Qt::AccessibleTextRole).isValid());
    }
}

TEST(SymbolCellText, FileTablesReadOutTheTagNameAndTheStars) {
    TableDocument document;
    const std::int64_t shot = document.shotID(QStringLiteral("Empty"));
    std::vector<std::int64_t> shotFiles;
    std::vector<std::int64_t> strayFiles;
    for (const FileCase& file : fileCases) {
        const QString name = QStringLiteral("%1_%2.IIQ").arg(file.rating).arg(file.tag);
        shotFiles.push_back(document.addFile(QStringLiteral("Empty/") + name, shot, file.rating, file.tag));
        strayFiles.push_back(
            document.addFile(QStringLiteral("Stray/") + name, std::nullopt, file.rating, file.tag));
    }

    Testing::WithCheckedModels<Tessery::ShotFilesView> shotView(
        document.context(), Tessery::ShotFilesView::Configuration{shot, false});
    Testing::WithCheckedModels<Tessery::UnassignedFilesView> strayView(document.context());
    const auto count = static_cast<int>(fileCases.size());
    ASSERT_TRUE(eventually(
        [&] { return shotView.model()->rowCount() == count && strayView.model()->rowCount() == count; }));
    {
        SCOPED_TRACE("shot files");
        expectFileCellTexts(*shotView.table(), *shotView.model(), shotFiles);
    }
    {
        SCOPED_TRACE("unassigned files");
        expectFileCellTexts(*strayView.table(), *strayView.model(), strayFiles);
    }
}

TEST(SymbolCellText, OverviewStatusReadsOutTheStatusName) {
    using Model = Tessery::ShotlistOverviewModel;
    TableDocument document;
    Testing::WithCheckedModels<Tessery::ShotlistOverviewView> view(document.context());
    ASSERT_TRUE(eventually([&] { return view.model()->rowCount() == 4; }));
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("Hero"), QStringLiteral("Shot")},
        {QStringLiteral("Detail"), QStringLiteral("In-Progress")},
        {QStringLiteral("Empty"), QStringLiteral("Not Shot")},
        {QStringLiteral("Gone"), QStringLiteral("Dropped")},
    };
    for (const auto& [shot, status] : cases) {
        const int row = view.model()->rowOfKey(document.shotID(shot)).value_or(-1);
        ASSERT_GE(row, 0) << shot.toStdString();
        const QModelIndex cell = view.model()->index(row, Model::status);
        EXPECT_EQ(cell.data(Qt::AccessibleTextRole).toString(), status) << shot.toStdString();
        EXPECT_EQ(spokenName(*view.table(), row, Model::status), status) << shot.toStdString();
        // The tool tip keeps the name too.
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), status) << shot.toStdString();
        EXPECT_FALSE(cell.data(Qt::DisplayRole).isValid()) << shot.toStdString();
    }
}

} // namespace
