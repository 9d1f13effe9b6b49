/*
 * Tests the sidebar's shot tree at two levels. SidebarTreeModel is fed trees that buildSidebarTree
 * makes from synthetic shot counts. SidebarShotTree is fed live by a TestDocument whose database
 * the tests change. The model tests apply one delivery after another and compare the result,
 * through dump, with a fresh model built from the last delivery alone. They also count rowsMoved,
 * dataChanged and rowsInserted signals to show how little each delivery touched. The fixture tests
 * change the database, call settle to wait until every commit so far has been shown, and then
 * check shapes, expansion, selection, drops, badges and menus. The models run under Qt's model
 * tester.
 */
#include "app/data/sidebar/DBSidebarManager.h"
#include "app/data/tests/Printers.h"
#include "app/document/tests/DocumentFixtures.h"
#include "app/views/sidebar/ShotDragData.h"
#include "app/views/sidebar/SidebarRowDelegate.h"
#include "app/views/sidebar/SidebarShotTree.h"
#include "app/views/sidebar/SidebarTreeModel.h"
#include "app/views/tests/ViewTestDocument.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/ModelTesting.h"
#include "platform/testing/TestEnvironment.h"
#include "ui_kit/arborlin/NestedDisclosureGroupModel.h"

#include <QAbstractItemModelTester>
#include <QFont>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using Keelstone::NestingMode;
using ViewTesting::TestDocument;
// A shot tree whose model is under Qt's model tester.
using CheckedTree = ::Testing::WithCheckedModels<SidebarShotTree>;

// Every row, depth first: one indent per level, "[group]" before group titles.
QStringList dump(const QAbstractItemModel& model, const QModelIndex& parent = {},
                 const QString& indent = {}) {
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        // IsGroupRole decides the prefix, and a row's children are listed right after it, so the
        // list is in preorder and two models with the same rows give equal lists.
        const bool group = index.data(Arborlin::NestedDisclosureGroupModel::IsGroupRole).toBool();
        lines << indent + (group ? QStringLiteral("[group] ") : QString()) + index.data().toString();
        lines << dump(model, index, indent + QStringLiteral("  "));
    }
    return lines;
}

// A shot's id from its name: "s00012" is 1200, "s00012b" 1202.
std::int64_t idOf(const QString& name) {
    // Example: "s00012b" gives mid(1, 5) = "00012", which is 12, and 'b' - 'a' + 1 = 2, so 12 ×
    // 100 + 2 = 1202. Plain numbered names give multiples of 100, which leaves room for suffixed
    // ids that fall between them, such as 301 for "s00003a".
    const QString digits = name.mid(1, 5);
    const int suffix = name.size() > 6 ? name.at(6).unicode() - 'a' + 1 : 0;
    return digits.toLongLong() * 100 + suffix;
}

// Shots with ids, as the shot query delivers them: "name" or "name@set list".
std::vector<ShotQuery::ShotCount> shotCounts(const QStringList& shots) {
    std::vector<ShotQuery::ShotCount> counts;
    for (const QString& shot : shots) {
        // Everything after "@" becomes the shot's set list; without "@" the set list stays
        // nullopt, which puts the shot at the top level in set-list mode.
        const QStringList parts = shot.split(QLatin1Char('@'));
        Keelstone::Shot made(idOf(parts.at(0)), parts.at(0), std::nullopt,
                             parts.size() > 1 ? std::optional(parts.at(1)) : std::nullopt);
        // Both counts start at zero; tests that need a file count set captureFileCount on the
        // result.
        counts.push_back({made, 0, 0});
    }
    return counts;
}

QStringList numbered(int from, int to) {
    QStringList names;
    for (int i = from; i <= to; ++i) {
        // The numbers are zero-padded to five digits, so text order matches numeric order and idOf
        // can read them back.
        names << QStringLiteral("s%1").arg(i, 5, 10, QLatin1Char('0'));
    }
    return names;
}

// A model checked by Qt's model tester on every change, shown in a tree view.
struct CheckedModel {
    SidebarTreeModel model;
    // The tester is declared after the model, so it exists before the first apply and watches
    // every change; Fatal mode stops the test at the first violation.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QTreeView view;

    CheckedModel() {
        // The model is shown in a real view, so it is also queried the way a view queries it while
        // it changes.
        view.setModel(&model);
        view.resize(200, 300);
        view.show();
    }

    void apply(const QStringList& shots, NestingMode mode) {
        model.apply(buildSidebarTree(shotCounts(shots), mode));
    }
};

// Every delivery, whatever its shape, ends in the delivered tree with each kept shot's
// persistent index on the same shot, and kept rows in order are never moved.
TEST(SidebarTreeModel, DeliveriesOfEveryShapeEndInTheDeliveredTree) {
    struct Case {
        const char* what;
        NestingMode mode;
        QStringList before;
        QStringList after;
        int moves; // rowsMoved signals at most
    };
    const QStringList eight = numbered(1, 8);
    const Case cases[] = {
        {"one count changed", NestingMode::none, eight, eight, 0},
        {"every other removed, new ones between",
         NestingMode::none,
         eight,
         {"s00001", "s00003", "s00003a", "s00005", "s00006a", "s00007", "s00009"},
         0},
        {"all replaced", NestingMode::none, eight, numbered(9, 12), 0},
        {"emptied", NestingMode::none, eight, {}, 0},
        {"groups: one removed, one added, a shot moved between them",
         NestingMode::setList,
         {"s00001@A", "s00002@A", "s00003@B", "s00004@B/C", "s00005"},
         {"s00001@A", "s00003@A", "s00004@B/C", "s00005@D", "s00006"},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckedModel checked;
        checked.apply(c.before, c.mode);
        // Persistent indexes are taken before the second delivery, so afterwards they show whether
        // each shot's row survived and still points to that shot.
        QHash<std::int64_t, QPersistentModelIndex> rows;
        for (const auto& shot : shotCounts(c.before)) {
            rows.insert(*shot.id(), checked.model.indexOfShot(*shot.id()));
        }
        // The spy is created after the first apply, so it counts only the moves of the second
        // delivery.
        QSignalSpy moved(&checked.model, &QAbstractItemModel::rowsMoved);
        checked.apply(c.after, c.mode);
        // These deliveries are small enough to be applied completely inside the call, with nothing
        // left for later passes.
        EXPECT_FALSE(checked.model.isPending());
        // The same rows as a model made from the delivery alone.
        CheckedModel fresh;
        fresh.apply(c.after, c.mode);
        EXPECT_EQ(dump(checked.model), dump(fresh.model));
        EXPECT_LE(moved.size(), c.moves);
        for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
            // A shot that changes group is a new row there; at one level rows are kept.
            const bool kept = checked.model.indexOfShot(row.key()).isValid();
            // In set-list mode a shot that changed group may get a new row while still being
            // present, so its old index is checked against kept only at one level or when the shot
            // is gone.
            if (c.mode == NestingMode::none || !kept) {
                EXPECT_EQ(row.value().isValid(), kept) << row.key();
            }
            // An index that is still valid must name its own shot; it must never have slid onto
            // another row.
            if (row.value().isValid()) {
                EXPECT_EQ(row.value().data(SidebarTreeModel::ShotIDRole).toLongLong(), row.key());
            }
        }
    }
}

// Renamed shots change places: only the rows out of order move, whatever their number.
TEST(SidebarTreeModel, OnlyRowsOutOfOrderMove) {
    struct Case {
        const char* what;
        QHash<std::size_t, QString> renamed; // place in the list -> new name
        int moves;
    };
    // "z1" sorts after every "s" name and "a200" before them, so each case moves one row. Renaming
    // place 2 ("s00003") to "s00150a" and place 149 ("s00150") to "s00002a" makes the two swap,
    // which is two moves, however many of the 200 rows lie between them.
    const Case cases[] = {
        {"the first to the end", {{0, QStringLiteral("z1")}}, 1},
        {"the last to the front", {{199, QStringLiteral("a200")}}, 1},
        {"two past each other", {{2, QStringLiteral("s00150a")}, {149, QStringLiteral("s00002a")}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckedModel checked;
        // Ids come from the original names and stay the same, so a renamed row is the same shot in
        // a new place, not a removal followed by an insert.
        auto shots = shotCounts(numbered(1, 200));
        checked.model.apply(buildSidebarTree(shots, NestingMode::none));
        for (auto renamed = c.renamed.cbegin(); renamed != c.renamed.cend(); ++renamed) {
            shots[renamed.key()].shot.name = renamed.value();
        }
        QSignalSpy moved(&checked.model, &QAbstractItemModel::rowsMoved);
        checked.model.apply(buildSidebarTree(shots, NestingMode::none));
        EXPECT_EQ(moved.size(), c.moves);
        CheckedModel fresh;
        fresh.model.apply(buildSidebarTree(shots, NestingMode::none));
        EXPECT_EQ(dump(checked.model), dump(fresh.model));
    }
}

// A long delivery arrives in passes; each leaves the earlier tree with more of the new
// rows in their places, the selected shot stays selected, and a later delivery takes
// over from one still arriving.
TEST(SidebarTreeModel, ALongDeliveryArrivesInPassesAndKeepsTheSelection) {
    CheckedModel checked;
    // With 100 rows per pass, a large delivery is split across the event loop instead of being
    // applied in one go.
    checked.model.setRowsPerPass(100);
    checked.apply({"s00002", "s00500", "s00999"}, NestingMode::none);
    const QPersistentModelIndex selected = checked.model.indexOfShot(idOf(QStringLiteral("s00500")));
    checked.view.selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
    QSignalSpy passes(&checked.model, &SidebarTreeModel::applied);

    const QStringList all = numbered(1, 1000);
    // After the first pass the tree holds the 3 earlier rows plus 100 new ones, 103 in all,
    // already in sorted order; the remaining passes follow from the event loop.
    checked.apply(all, NestingMode::none);
    EXPECT_TRUE(checked.model.isPending());
    const QStringList first = dump(checked.model);
    EXPECT_EQ(first.size(), 103);
    EXPECT_TRUE(std::is_sorted(first.begin(), first.end()));
    ASSERT_TRUE(::Testing::waitUntil([&] { return !checked.model.isPending(); }));
    EXPECT_EQ(dump(checked.model), all);
    // 1000 rows at 100 per pass need at least 10 applied signals.
    EXPECT_GE(passes.size(), 10);
    EXPECT_TRUE(checked.view.selectionModel()->isSelected(selected));
    EXPECT_EQ(selected.data(SidebarTreeModel::ShotIDRole).toLongLong(), idOf(QStringLiteral("s00500")));

    // A second large delivery is still pending when a small one arrives; the small one replaces
    // it, and processEvents flushes any queued pass to show that nothing of the replaced delivery
    // lands afterwards.
    checked.apply(numbered(2001, 3000), NestingMode::none);
    EXPECT_TRUE(checked.model.isPending());
    checked.apply(numbered(1, 3), NestingMode::none);
    ASSERT_TRUE(::Testing::waitUntil([&] { return !checked.model.isPending(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(dump(checked.model), numbered(1, 3));
}

// A numbered delivery whose builder found only fields changed touches only those rows,
// and one that does not follow the tree shown (or whose rows came, went or moved) takes
// the whole walk: either way the model ends as a model made from the delivery alone.
TEST(SidebarTreeModel, NumberedDeliveriesTouchOnlyTheChangedRows) {
    struct Case {
        const char* what;
        NestingMode mode;
        std::function<void(std::vector<ShotQuery::ShotCount>&)> change;
        // Whether the edit's base is the number of the edit applied before; when it is not, the
        // model must ignore the changed list.
        bool follows;    // the edit starts from the tree shown
        int changedRuns; // dataChanged signals when only the changed rows are touched; -1: whole walk
    };
    const QStringList shots{"s00001@A", "s00002@A", "s00003@A/B", "s00004", "s00005", "s00006"};
    // The indices point into the shots list: s[4] is "s00005" at the top level. s[3] and s[4] are
    // neighbours, so they form one run. s[2] sits inside nested group A/B and s[5] at the top,
    // which makes two runs. "s00002x" still sorts between "s00001" and "s00003", so it keeps its
    // place.
    const Case cases[] = {
        {"one count at the top level", NestingMode::setList, [](auto& s) { s[4].captureFileCount = 7; }, true,
         1},
        {"two neighbours' counts", NestingMode::none,
         [](auto& s) { s[3].captureFileCount = s[4].captureFileCount = 2; }, true, 1},
        {"counts in a nested group and at the top", NestingMode::setList,
         [](auto& s) { s[2].captureFileCount = s[5].captureFileCount = 3; }, true, 2},
        {"a rename that keeps its place", NestingMode::none, [](auto& s) { s[1].shot.name = "s00002x"; },
         true, 1},
        {"nothing changed", NestingMode::none, [](auto&) {}, true, 0},
        {"a count, but not from the tree shown", NestingMode::none,
         [](auto& s) { s[0].captureFileCount = 5; }, false, -1},
        {"a shot moved to another group", NestingMode::setList, [](auto& s) { s[3].shot.setList = "A"; },
         true, -1},
        {"a shot gone", NestingMode::none, [](auto& s) { s.erase(s.begin() + 2); }, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CheckedModel checked;
        auto counts = shotCounts(shots);
        const auto before =
            std::make_shared<const std::vector<SidebarNode>>(buildSidebarTree(counts, c.mode));
        // The first edit is numbered 1 with base 0 and no changed list, so it is applied as a
        // whole tree and becomes the base for the next edit.
        checked.model.apply(before, SidebarTreeEdit{1, 0, std::nullopt});
        QHash<std::int64_t, QPersistentModelIndex> rows;
        for (const auto& shot : counts) {
            rows.insert(*shot.id(), checked.model.indexOfShot(*shot.id()));
        }
        c.change(counts);
        const auto after = std::make_shared<const std::vector<SidebarNode>>(buildSidebarTree(counts, c.mode));
        // The edit numbered 2 builds on 1 when it follows, and on 9 (never applied) when it does
        // not. changedSidebarNodes compares the two trees.
        const SidebarTreeEdit edit{2, c.follows ? 1u : 9u, changedSidebarNodes(*before, *after)};
        // changedSidebarNodes yields a list exactly when only fields changed, including the case
        // that does not follow. It yields nullopt when rows came, went or moved.
        EXPECT_EQ(edit.changed.has_value(), c.changedRuns >= 0 || !c.follows);
        QSignalSpy changed(&checked.model, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&checked.model, &QAbstractItemModel::rowsInserted);
        checked.model.apply(after, edit);
        EXPECT_FALSE(checked.model.isPending());
        // When only the changed rows are touched, each contiguous run gives one dataChanged and no
        // row is inserted.
        if (c.changedRuns >= 0) {
            EXPECT_EQ(changed.size(), c.changedRuns);
            EXPECT_EQ(inserted.size(), 0);
        }
        CheckedModel fresh;
        fresh.model.apply(buildSidebarTree(counts, c.mode));
        EXPECT_EQ(dump(checked.model), dump(fresh.model));
        for (const auto& shot : counts) {
            const QModelIndex row = checked.model.indexOfShot(*shot.id());
            ASSERT_TRUE(row.isValid());
            EXPECT_EQ(row.data(SidebarTreeModel::FileCountRole).toLongLong(), shot.captureFileCount);
            EXPECT_EQ(row.data(Qt::ToolTipRole), fresh.model.indexOfShot(*shot.id()).data(Qt::ToolTipRole));
            // When the rows were touched in place, each shot keeps the very row it had before the
            // edit.
            if (rows.value(*shot.id()).isValid() && c.changedRuns >= 0) {
                EXPECT_EQ(rows.value(*shot.id()), row);
            }
        }
        // The next numbered delivery follows this one.
        counts.front().captureFileCount += 1;
        // Both paths end with edit 2 recorded, so edit 3 based on 2 touches only the first shot's
        // row: one dataChanged.
        const auto next = std::make_shared<const std::vector<SidebarNode>>(buildSidebarTree(counts, c.mode));
        QSignalSpy nextChanged(&checked.model, &QAbstractItemModel::dataChanged);
        checked.model.apply(next, SidebarTreeEdit{3, 2, changedSidebarNodes(*after, *next)});
        EXPECT_EQ(nextChanged.size(), 1);
        EXPECT_EQ(checked.model.indexOfShot(*counts.front().id())
                      .data(SidebarTreeModel::FileCountRole)
                      .toLongLong(),
                  counts.front().captureFileCount);
    }
}

class SidebarTree : public ::testing::Test {
protected:
    // Waits until the tree shows every commit made so far: deliveries come in commit
    // order, so once a marker shot written last has come and gone, all before it arrived.
    void settle(SidebarShotTree& tree) {
        const auto showsMarker = [&] {
            return dump(*tree.treeModel()).join('\n').contains(QStringLiteral("~settle"));
        };
        // Deliveries arrive in commit order, so once the marker shot has been shown, every commit
        // made before it has been delivered.
        doc.run(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('~settle', 0)"));
        ASSERT_TRUE(::Testing::waitUntil(showsMarker));
        doc.run(QStringLiteral("DELETE FROM shotlist WHERE name = '~settle'"));
        // The second wait also requires the nesting mode that useMode last asked for, because the
        // mode reaches the tree separately from the shots.
        ASSERT_TRUE(::Testing::waitUntil([&] { return !showsMarker() && nestingApplied(tree); }));
    }

    bool nestingApplied(const SidebarShotTree& tree) { return tree.nestingMode() == expectedMode; }

    // The expected mode is recorded before it is set, so the next settle waits for the tree to
    // switch to it.
    void useMode(NestingMode mode) {
        expectedMode = mode;
        doc.setNestingMode(mode);
    }

    TestDocument doc;
    NestingMode expectedMode = NestingMode::none;
};

TEST_F(SidebarTree, ThreeNestingModesGiveTheirShapes) {
    doc.addShot(QStringLiteral("Shot 10"));
    doc.addShot(QStringLiteral("Shot 2"), QStringLiteral("A/B"), 1);
    doc.addShot(QStringLiteral("Hero"), QStringLiteral("A"), 1028, QStringLiteral("Zed"));
    // A top-level shot named like a group: in set-list mode the expected rows show the group "A"
    // ahead of the shot "A".
    doc.addShot(QStringLiteral("A"), std::nullopt, 2); // named like the group beside it
    doc.addShot(QStringLiteral("loose"), QStringLiteral("Portraits"), 4);
    CheckedTree tree(doc.context());

    struct Case {
        NestingMode mode;
        QStringList rows;
    };
    // The expected rows show the sort: "Shot 2" comes before "Shot 10", and "loose" before "Shot".
    // Hero is shown by its nickname "Zed". In status mode the groups follow status order, and
    // status 1028 falls under Dropped.
    const Case cases[] = {
        {NestingMode::none, {"A", "Zed", "loose", "Shot 2", "Shot 10"}},
        {NestingMode::setList,
         {"[group] A", "  [group] B", "    Shot 2", "  Zed", "A", "[group] Portraits", "  loose", "Shot 10"}},
        {NestingMode::status,
         {"[group] Not Shot", "  Shot 10", "[group] Shot", "  Shot 2", "[group] In-Progress", "  A",
          "[group] Completed", "  loose", "[group] Dropped", "  Zed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        useMode(c.mode);
        settle(tree);
        EXPECT_EQ(dump(*tree.treeModel()), c.rows);
    }

    // Help texts and the dropped shot's strike-through.
    useMode(NestingMode::setList);
    settle(tree);
    SidebarTreeModel& model = *tree.treeModel();
    const QModelIndex a = model.indexOfGroup(QStringLiteral("/A"));
    // A group's tooltip counts the shots nested below it: A holds Hero and, through B, "Shot 2",
    // which is 2 shots, while B has "1 shot" in the singular.
    EXPECT_EQ(a.data(Qt::ToolTipRole).toString(), QStringLiteral("A (2 shots)"));
    EXPECT_EQ(model.indexOfGroup(QStringLiteral("/A/B")).data(Qt::ToolTipRole).toString(),
              QStringLiteral("B (1 shot)"));
    // Row 0 under A is group B, so row 1 is Hero; its tooltip uses the name, not the nickname.
    const QModelIndex hero = model.index(1, 0, a);
    EXPECT_EQ(hero.data(Qt::ToolTipRole).toString(), QStringLiteral("Hero (0 images, Dropped)"));
    EXPECT_TRUE(hero.data(Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_FALSE(model.index(0, 0, model.indexOfGroup(QStringLiteral("/A/B")))
                     .data(Qt::FontRole)
                     .value<QFont>()
                     .strikeOut());
    // The drop set list of a group is its path with the leading slash.
    EXPECT_EQ(
        model.indexOfGroup(QStringLiteral("/Portraits")).data(SidebarTreeModel::DropSetListRole).toString(),
        QStringLiteral("/Portraits"));
}

TEST_F(SidebarTree, ExpansionAndSelectionSurviveLiveChanges) {
    const std::int64_t hero = doc.addShot(QStringLiteral("Hero"), QStringLiteral("A"));
    doc.addShot(QStringLiteral("Wide"), QStringLiteral("A/B"));
    doc.addShot(QStringLiteral("Loose"));
    useMode(NestingMode::setList);
    CheckedTree tree(doc.context());
    tree.resize(300, 400);
    tree.show();
    settle(tree);
    SidebarTreeModel& model = *tree.treeModel();
    const QPersistentModelIndex groupB = model.indexOfGroup(QStringLiteral("/A/B"));
    // Groups start expanded; B is then collapsed to check that live changes keep it that way.
    EXPECT_TRUE(tree.isExpanded(groupB));
    tree.collapse(groupB);
    // Navigating the window to Hero selects Hero's row in the tree.
    doc.worker().window().setNavigation(ContentViewSelection::shot(hero));
    const QPersistentModelIndex heroRow = model.indexOfShot(hero);
    EXPECT_TRUE(tree.selectionModel()->isSelected(heroRow));

    // A live insert into the collapsed group, a new group, a count change and a rename.
    const std::int64_t close = doc.addShot(QStringLiteral("Close"), QStringLiteral("A/B"));
    doc.addShot(QStringLiteral("Night"), QStringLiteral("C"));
    doc.addFiles(hero, 3);
    doc.run(QStringLiteral("UPDATE shotlist SET name = 'Loose 2' WHERE name = 'Loose'"));
    settle(tree);
    // The insert into collapsed B, the new group C, the file count and the rename all arrive in
    // one settled state.
    EXPECT_EQ(dump(model), (QStringList{"[group] A", "  [group] B", "    Close", "    Wide", "  Hero",
                                        "[group] C", "  Night", "Loose 2"}));
    EXPECT_TRUE(groupB.isValid());
    // B stays collapsed after an insert into it, while the new group C starts expanded.
    EXPECT_FALSE(tree.isExpanded(groupB));
    EXPECT_TRUE(tree.isExpanded(model.indexOfGroup(QStringLiteral("/C"))));
    EXPECT_TRUE(heroRow.isValid());
    EXPECT_TRUE(tree.selectionModel()->isSelected(heroRow));
    EXPECT_EQ(heroRow.data(SidebarTreeModel::FileCountRole).toLongLong(), 3);
    EXPECT_TRUE(model.indexOfShot(close).isValid());

    // A shot that moves to another group stays selected there.
    doc.run(QStringLiteral("UPDATE shotlist SET setList = 'C' WHERE id = ?"), {hero});
    settle(tree);
    const QModelIndex moved = model.indexOfShot(hero);
    EXPECT_EQ(moved.parent(), model.indexOfGroup(QStringLiteral("/C")));
    EXPECT_TRUE(tree.selectionModel()->isSelected(moved));
    EXPECT_EQ(doc.worker().window().navigation(), ContentViewSelection::shot(hero));

    // Collapse all is stored like single groups, so the document reopens with it.
    tree.collapseAllGroups();
    EXPECT_FALSE(tree.isExpanded(model.indexOfGroup(QStringLiteral("/A"))));
    // Collapse all is stored asynchronously, as one collapsed state for each of the three groups.
    ASSERT_TRUE(::Testing::waitUntil(
        [&] { return DBSidebarManager::loadStates(doc.worker().dbQueue()).size() == 3; }));
    EXPECT_EQ(DBSidebarManager::loadStates(doc.worker().dbQueue()),
              (Arborlin::NodeStateManager::States{{QStringLiteral("/A"), false},
                                                  {QStringLiteral("/A/B"), false},
                                                  {QStringLiteral("/C"), false}}));
    // A later delivery does not open them again.
    doc.addShot(QStringLiteral("Dawn"), QStringLiteral("C"));
    // A later insert into collapsed C leaves it collapsed.
    settle(tree);
    EXPECT_FALSE(tree.isExpanded(model.indexOfGroup(QStringLiteral("/C"))));
    tree.expandAllGroups();
    EXPECT_TRUE(tree.isExpanded(model.indexOfGroup(QStringLiteral("/A/B"))));
}

// A change to the shown shot's own row must not move the window to its neighbour: the
// tree removes nothing the user is looking at, it moves it.
TEST_F(SidebarTree, TheShownShotStaysShownWhenItsRowChanges) {
    struct Case {
        const char* what;
        const char* update;
        QStringList expected;
    };
    const Case cases[] = {
        {"renamed in place",
         "UPDATE shotlist SET name = 'Flat Lay' WHERE id = ?",
         {"Detail", "Flat Lay", "Hero", "[group] Set", "  Other"}},
        {"renamed past its neighbour",
         "UPDATE shotlist SET name = 'Zoom' WHERE id = ?",
         {"Detail", "Hero", "[group] Set", "  Other", "Zoom"}},
        {"moved into a group",
         "UPDATE shotlist SET setList = 'Set' WHERE id = ?",
         {"Detail", "Hero", "[group] Set", "  Flatlay", "  Other"}},
    };
    for (const Case& change : cases) {
        SCOPED_TRACE(change.what);
        TestDocument document;
        document.addShot(QStringLiteral("Detail"));
        const std::int64_t shown = document.addShot(QStringLiteral("Flatlay"));
        document.addShot(QStringLiteral("Hero"));
        document.addShot(QStringLiteral("Other"), QStringLiteral("Set"));
        document.setNestingMode(NestingMode::setList);
        CheckedTree tree(document.context());
        tree.resize(300, 400);
        tree.show();
        // Five rows means the whole initial tree has arrived before navigation selects the shot.
        ASSERT_TRUE(::Testing::waitUntil([&] { return dump(*tree.treeModel()).size() == 5; }));
        document.worker().window().setNavigation(ContentViewSelection::shot(shown));
        const QPersistentModelIndex row = tree.treeModel()->indexOfShot(shown);
        ASSERT_TRUE(tree.selectionModel()->isSelected(row));

        // The update binds the shown shot's id, so each case changes only that row.
        document.run(QString::fromLatin1(change.update), {shown});
        ASSERT_TRUE(::Testing::waitUntil([&] { return dump(*tree.treeModel()) == change.expected; }))
            << dump(*tree.treeModel()).join(QStringLiteral(" | ")).toStdString();
        // The navigation still names the same shot and its new row is selected, wherever the
        // change put it.
        EXPECT_EQ(document.worker().window().navigation(), ContentViewSelection::shot(shown));
        EXPECT_TRUE(tree.selectionModel()->isSelected(tree.treeModel()->indexOfShot(shown)));
    }
}

TEST_F(SidebarTree, ClickingAShotShowsIt) {
    const std::int64_t hero = doc.addShot(QStringLiteral("Hero"));
    CheckedTree tree(doc.context());
    settle(tree);
    // Setting the current index navigates at once, without waiting for a delivery.
    tree.selectionModel()->setCurrentIndex(tree.treeModel()->indexOfShot(hero),
                                           QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(doc.worker().window().navigation(), ContentViewSelection::shot(hero));
    // Navigating to a section that is not a shot clears the tree's selection.
    doc.worker().window().setNavigation(
        ContentViewSelection::section(ContentViewSelection::Kind::unassigned));
    EXPECT_FALSE(tree.selectionModel()->hasSelection());
}

// Only drags of this application's shot rows move shots; their text must be a whole
// decimal integer.
TEST_F(SidebarTree, DropsMoveOnlyShotsDraggedFromTheSidebar) {
    // The last argument gives Hero id 12, which the updates and doc.setList(12) below rely on.
    doc.addShot(QStringLiteral("Hero"), QStringLiteral("Old"), 0, std::nullopt, 12);
    doc.addShot(QStringLiteral("Target"), QStringLiteral("Portraits/Close-ups"));
    useMode(NestingMode::setList);
    CheckedTree tree(doc.context());
    settle(tree);
    const QModelIndex group = tree.treeModel()->indexOfGroup(QStringLiteral("/Portraits/Close-ups"));
    ASSERT_TRUE(group.isValid());

    struct Case {
        QString text;
        bool fromSidebar;
        bool accepted;
        std::optional<QString> setList;
    };
    const QString moved = QStringLiteral("Portraits/Close-ups");
    const QString old = QStringLiteral("Old");
    // Every drag that carries the private type is accepted, whatever its text; only "12" and "+12"
    // actually move Hero. Plain text alone is refused.
    const Case cases[] = {
        {QStringLiteral("12"), true, true, moved},
        {QStringLiteral("+12"), true, true, moved},
        {QStringLiteral("-3"), true, true, old},
        {QStringLiteral("12a"), true, true, old},
        {QStringLiteral(" 12"), true, true, old},
        {QString(), true, true, old},
        {QStringLiteral("12345678901234567890"), true, true, old},
        {QStringLiteral("12"), false, false, old}, // plain text from another application
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.text + (c.fromSidebar ? QString() : QStringLiteral(" (foreign)"))).toStdString());
        // The set list is reset to "Old" before each case, so a move in one case does not carry
        // over into the next.
        doc.run(QStringLiteral("UPDATE shotlist SET setList = 'Old' WHERE id = 12"));
        QMimeData data;
        if (c.fromSidebar) {
            data.setData(ShotDragData::mimeType, c.text.toUtf8());
        }
        // The plain text is always set, so the foreign case differs from the others only by the
        // missing private type.
        data.setText(c.text);
        Platform::LogCapture log(QStringLiteral("Tessery"));
        EXPECT_EQ(tree.acceptsDrop(data, group), c.accepted);
        EXPECT_EQ(tree.dropShot(data, group), c.accepted);
        if (c.setList == moved) {
            ASSERT_TRUE(::Testing::waitUntil([&] { return doc.setList(12) == moved; }));
            // A drop that moves the shot writes exactly one "Dropped shot id" log message.
            EXPECT_EQ(log.messages().filter(QStringLiteral("Dropped shot id")).size(), 1);
        } else {
            // For drops that do not move the shot, settle lets any write arrive before the set
            // list is checked as unchanged.
            settle(tree);
            EXPECT_EQ(doc.setList(12), c.setList);
        }
    }
}

TEST_F(SidebarTree, ShotRowsTakeDropsInEveryModeAndGroupsOnlyWhenGroupedBySetList) {
    const std::int64_t hero = doc.addShot(QStringLiteral("Hero"), QStringLiteral("A"));
    const std::int64_t wide = doc.addShot(QStringLiteral("Wide"), QStringLiteral("B/C"), 1);
    const std::int64_t loose = doc.addShot(QStringLiteral("Loose"));
    CheckedTree tree(doc.context());
    const auto drag = [](std::int64_t id) { return ShotDragData::make(id); };
    // Group rows refuse drops in these modes. In none mode the first row is a shot rather than a
    // group, so the check is skipped there.
    for (const NestingMode mode : {NestingMode::none, NestingMode::status}) {
        useMode(mode);
        settle(tree);
        const QModelIndex anyGroup = tree.treeModel()->index(0, 0);
        if (anyGroup.data(Arborlin::NestedDisclosureGroupModel::IsGroupRole).toBool()) {
            EXPECT_FALSE(tree.dropShot(*drag(hero), anyGroup));
        }
    }
    // A drop onto a shot takes that shot's set list, here "B/C".
    EXPECT_TRUE(tree.dropShot(*drag(hero), tree.treeModel()->indexOfShot(wide)));
    ASSERT_TRUE(::Testing::waitUntil([&] { return doc.setList(hero) == QStringLiteral("B/C"); }));
    // Onto a shot without set list: the dragged one leaves its set list too.
    EXPECT_TRUE(tree.dropShot(*drag(hero), tree.treeModel()->indexOfShot(loose)));
    ASSERT_TRUE(::Testing::waitUntil([&] { return !doc.setList(hero).has_value(); }));
    // Onto its own row: its own set list again.
    EXPECT_TRUE(tree.dropShot(*drag(wide), tree.treeModel()->indexOfShot(wide)));
    settle(tree);
    EXPECT_EQ(doc.setList(wide), QStringLiteral("B/C"));
    // An invalid index, which is no row at all, refuses the drop.
    EXPECT_FALSE(tree.dropShot(*drag(wide), QModelIndex()));

    // A drag offers the private type and the id as plain text to other applications.
    const auto data = drag(42);
    // The id is offered both as plain text and in the private type that shotID reads.
    EXPECT_EQ(data->text(), QStringLiteral("42"));
    EXPECT_EQ(ShotDragData::shotID(*data), 42);
}

TEST_F(SidebarTree, BadgesShowNonZeroCountsWhileTheSettingIsOn) {
    const std::int64_t hero = doc.addShot(QStringLiteral("Hero"));
    const std::int64_t empty = doc.addShot(QStringLiteral("Empty"));
    doc.addFiles(hero, 12);
    CheckedTree tree(doc.context());
    settle(tree);
    const SidebarRowDelegate& delegate = *tree.rowDelegate();
    const QModelIndex heroRow = tree.treeModel()->indexOfShot(hero);
    const QModelIndex emptyRow = tree.treeModel()->indexOfShot(empty);
    EXPECT_EQ(delegate.badgeText(heroRow), QStringLiteral("12"));
    // A shot with no files gets no badge.
    EXPECT_EQ(delegate.badgeText(emptyRow), QString());
    doc.defaults().setValue(QStringLiteral("showFileCountBadges"), false);
    ASSERT_TRUE(::Testing::waitUntil([&] { return !delegate.showBadges(); }));
    // With the setting off, no badge is shown, but the tooltip still gives the count.
    EXPECT_EQ(delegate.badgeText(heroRow), QString());
    EXPECT_EQ(heroRow.data(Qt::ToolTipRole).toString(), QStringLiteral("Hero (12 images, Not Shot)"));
}

TEST_F(SidebarTree, GroupRowsOfferExpandAndCollapseAllAndShotRowsTheShotMenu) {
    const std::int64_t hero = doc.addShot(QStringLiteral("Hero"), QStringLiteral("A"));
    useMode(NestingMode::setList);
    CheckedTree tree(doc.context());
    settle(tree);
    const auto groupMenu = tree.contextMenu(tree.treeModel()->indexOfGroup(QStringLiteral("/A")));
    ASSERT_NE(groupMenu, nullptr);
    EXPECT_NE(groupMenu->findChild<QAction*>(QStringLiteral("collapseAll")), nullptr);
    const auto shotMenu = tree.contextMenu(tree.treeModel()->indexOfShot(hero));
    ASSERT_NE(shotMenu, nullptr);
    EXPECT_EQ(shotMenu->objectName(), QStringLiteral("shotContextMenu"));
    // An invalid index gets no menu at all.
    EXPECT_EQ(tree.contextMenu(QModelIndex()), nullptr);
}

} // namespace
