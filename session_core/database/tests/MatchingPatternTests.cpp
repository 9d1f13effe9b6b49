/*
 * Tests MatchingPattern on fresh prepared in-memory documents: the default capture pattern,
 * capturePattern's find-or-create, create and its name uniqueness, the chained request builders,
 * name generation for duplicates, and the per-pattern outputCount views and output status columns.
 * capturePattern and create store rows, so they need a write transaction. The views are schema
 * objects in the document file, checked through sqlite_schema.
 */
#include "platform/log/LogCapture.h"
#include "platform/sql/DatabaseQueue.h"
#include "platform/sql/Record.h"
#include "platform/sql/RecordWrites.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/tests/DatabaseFixtures.h"

#include <gtest/gtest.h>

using namespace Platform::Sql;
using namespace Keelstone;
using namespace KeelstoneTesting;

namespace {

std::int64_t patternCount(Database& db) {
    // COUNT(*) always returns one row, so the fetched optional always holds a value here.
    return *db.fetchValue<std::int64_t>(QStringLiteral("SELECT COUNT(*) FROM matchingPattern"));
}

QStringList names(const std::vector<MatchingPattern>& patterns) {
    QStringList result;
    for (const MatchingPattern& pattern : patterns) {
        result << pattern.name;
    }
    return result;
}

} // namespace

TEST(MatchingPattern, DefaultCapturePattern) {
    const MatchingPattern pattern = MatchingPattern::defaultPattern();
    EXPECT_FALSE(pattern.id.has_value());
    EXPECT_EQ(pattern.name, QStringLiteral("Capture"));
    EXPECT_EQ(pattern.pattern,
              QStringLiteral("{Shot shotName}/{Shot shotName}_{RegexCount 4}{FileExtension}"));
    // 61 is the literal's length: 15 for each {Shot shotName}, 1 each for the slash and the
    // underscore, 14 for {RegexCount 4} and 15 for {FileExtension}.
    EXPECT_EQ(pattern.pattern.size(), 61);
    EXPECT_FALSE(pattern.isOutput);
    EXPECT_FALSE(pattern.isWizard);
}

TEST(MatchingPattern, CapturePatternIsStoredOnceWhenMissing) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Shot shotName}.jpg"), true, false,
                                db);
        // JPEG is an output pattern, so it doesn't count as a capture pattern; a Capture row is
        // inserted, raising the count to 2.
        const MatchingPattern first = MatchingPattern::capturePattern(db);
        ASSERT_TRUE(first.id.has_value());
        EXPECT_EQ(first.name, QStringLiteral("Capture"));
        EXPECT_EQ(first.pattern, MatchingPattern::defaultPattern().pattern);
        EXPECT_FALSE(first.isOutput);
        EXPECT_EQ(patternCount(db), 2);
        // Later calls find the stored row; the overload's default pattern is only used when
        // inserting, so ignored changes nothing and the count stays 2.
        EXPECT_EQ(MatchingPattern::capturePattern(db), first);
        EXPECT_EQ(MatchingPattern::capturePattern(QStringLiteral("ignored"), db), first);
        EXPECT_EQ(patternCount(db), 2);
    });
}

TEST(MatchingPattern, CapturePatternWithAGivenDefault) {
    auto queue = preparedDocument();
    const auto stored = queue->write([](Database& db) {
        // With no capture pattern yet, the given text becomes the stored row's pattern.
        return MatchingPattern::capturePattern(QStringLiteral("{Shot shotName}/.*"), db);
    });
    EXPECT_EQ(stored.name, QStringLiteral("Capture"));
    EXPECT_EQ(stored.pattern, QStringLiteral("{Shot shotName}/.*"));
    EXPECT_FALSE(stored.isOutput || stored.isWizard);
}

TEST(MatchingPattern, CapturePatternOfLowestId) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO matchingPattern (id, name, pattern, isOutput) VALUES "
                                  "(5, 'Five', 'b', 0), (3, 'Three', 'a', 0), (4, 'Out', 'c', 1)"));
        // An index on name would make an unordered scan yield "Five" first.
        db.execute(QStringLiteral("CREATE INDEX byNameDesc ON matchingPattern(isOutput, name DESC)"));
        // Only non-output rows compete, and the lowest id, 3, wins even though the index would
        // return Five first, so the result does not depend on scan order.
        EXPECT_EQ(MatchingPattern::capturePattern(db).id, 3);
    });
}

TEST(MatchingPattern, CapturePatternFailsWhenAnOutputPatternHasTheName) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        // An output pattern already holds the name Capture; capturePattern finds no capture
        // pattern, and its insert breaks the UNIQUE constraint on name.
        MatchingPattern::create(QStringLiteral("Capture"), QStringLiteral("x"), true, false, db);
    });
    try {
        queue->write([](Database& db) { return MatchingPattern::capturePattern(db); });
        FAIL() << "a second pattern named Capture was stored";
    } catch (const DatabaseError& error) {
        EXPECT_EQ(error.extendedResultCode(), 2067); // SQLITE_CONSTRAINT_UNIQUE
    }
    // The failed write leaves only the output pattern in the table.
    const auto patterns = queue->read([](Database& db) { return MatchingPattern::all().fetchAll(db); });
    ASSERT_EQ(patterns.size(), 1u);
    EXPECT_TRUE(patterns.front().isOutput);
}

TEST(MatchingPattern, CapturePatternCannotBeStoredInARead) {
    auto queue = preparedDocument();
    // With no row to find, capturePattern has to insert, and the insert fails in a read
    // transaction; once a write has stored the row, the same call succeeds in a read.
    EXPECT_THROW(queue->read([](Database& db) { return MatchingPattern::capturePattern(db); }),
                 DatabaseError);
    queue->write([](Database& db) { MatchingPattern::capturePattern(db); });
    EXPECT_EQ(queue->read([](Database& db) { return MatchingPattern::capturePattern(db); }).name,
              QStringLiteral("Capture"));
}

TEST(MatchingPattern, CreateReturnsTheStoredRowAndRefusesANameInUse) {
    auto queue = preparedDocument();
    const auto created = queue->write([](Database& db) {
        return MatchingPattern::create(QStringLiteral("Web"), QString(), true, false, db);
    });
    ASSERT_TRUE(created.id.has_value());
    // create returns the row with its new id, and it compares equal to a value built with that id
    // and the same fields.
    EXPECT_EQ(created, MatchingPattern(created.id, QStringLiteral("Web"), QString(), true, false));
    // The second create reuses the name Web and throws, so the count stays 1.
    EXPECT_THROW(queue->write([](Database& db) {
        return MatchingPattern::create(QStringLiteral("Web"), QStringLiteral("other"), false, true, db);
    }),
                 DatabaseError);
    EXPECT_EQ(queue->read([](Database& db) { return patternCount(db); }), 1);
    // A plain insert leaves the value's id absent.
    queue->write([](Database& db) {
        MatchingPattern plain(std::nullopt, QStringLiteral("Plain"), QStringLiteral("p"), false, false);
        // insert does not write the new id back into the value; create is the call that returns
        // it.
        insert(db, plain);
        EXPECT_FALSE(plain.id.has_value());
    });
}

TEST(MatchingPattern, Requests) {
    auto queue = preparedDocument();
    queue->write([](Database& db) {
        MatchingPattern::create(QStringLiteral("Web 10"), QStringLiteral("a"), true, false, db);
        MatchingPattern::create(QStringLiteral("web 2"), QStringLiteral("b"), true, true, db);
        MatchingPattern::create(QStringLiteral("Capture"), QStringLiteral("c"), false, false, db);
        MatchingPattern::create(QStringLiteral("Guided"), QStringLiteral("d"), false, true, db);
        // orderByName puts web 2 before Web 10, so case is ignored and the numbers compare as
        // numbers; plain character order would put 10 first.
        EXPECT_EQ(names(MatchingPattern::filterIsOutput(true).orderByName().fetchAll(db)),
                  (QStringList{"web 2", "Web 10"}));
        EXPECT_EQ(names(MatchingPattern::filterIsOutput(false).orderByName().fetchAll(db)),
                  (QStringList{"Capture", "Guided"}));
        EXPECT_EQ(names(MatchingPattern::all().filterWizards().orderByName().fetchAll(db)),
                  (QStringList{"Guided", "web 2"}));
        EXPECT_EQ(names(MatchingPattern::all().filterName(QStringLiteral("Web 10")).fetchAll(db)),
                  (QStringList{"Web 10"}));
        // filterName matches exactly, so a difference in case finds nothing.
        EXPECT_TRUE(MatchingPattern::all().filterName(QStringLiteral("web 10")).fetchAll(db).empty());
        // Filters chain: keeping wizards among the non-output patterns leaves only Guided.
        EXPECT_EQ(names(MatchingPattern::all().filterWizards().filterIsOutput(false).fetchAll(db)),
                  (QStringList{"Guided"}));
    });
}

TEST(MatchingPattern, DuplicatingRaisesTheTrailingNumber) {
    const std::vector<std::pair<QString, QString>> cases{
        {QStringLiteral("Capture"), QStringLiteral("Capture 1")},
        {QStringLiteral("Capture 1"), QStringLiteral("Capture 2")},
        {QStringLiteral("Capture 9"), QStringLiteral("Capture 10")},
        {QStringLiteral("Shot 9"), QStringLiteral("Shot 10")},
        {QStringLiteral("Shot"), QStringLiteral("Shot 1")},
        {QStringLiteral("Shot9"), QStringLiteral("Shot9 1")},
    };
    // A trailing number after a space is raised by one, 9 becoming 10; otherwise, as with Shot9,
    // whose digit follows no space, a space and 1 are appended.
    for (const auto& [name, expected] : cases) {
        const MatchingPattern original(7, name, QStringLiteral("{Shot shotName}"), true, true);
        const MatchingPattern copy = MatchingPattern::duplicating(original);
        // The pattern and both flags are kept and the id is dropped; only the name changes.
        EXPECT_EQ(copy, MatchingPattern(std::nullopt, expected, original.pattern, true, true))
            << name.toStdString();
    }
}

TEST(MatchingPattern, OutputCountView) {
    auto queue = preparedDocument();
    Platform::LogCapture log(QStringLiteral("Keelstone"));
    const auto rows = queue->write([](Database& db) {
        // Pattern 7 has three outputs: a.jpg exists for shotlist 1, b.jpg is missing for shotlist
        // 1, and c.jpg exists for a capture with no shotlist. The view counts existing outputs per
        // shotlistId, giving 1 for shotlist 1 and 1 for NULL; pattern 8's TIFF rows are not
        // counted.
        db.execute(QStringLiteral(
            "INSERT INTO shotlist (id, name) VALUES (1, 'S');"
            "INSERT INTO matchingPattern (id, name, pattern, isOutput) VALUES (7, 'JPEG', 'x', 1), (8, "
            "'TIFF', "
            "'y', 1);"
            "INSERT INTO captureFile (id, path, shotlistId) VALUES (1, 'a.iiq', 1), (2, 'b.iiq', 1), "
            "(3, 'c.iiq', NULL);"
            "INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) VALUES "
            "('a.jpg', 1, 1, 7), ('b.jpg', 0, 2, 7), ('c.jpg', 1, 3, 7), ('a.tif', 1, 1, 8), ('b.tif', 1, 2, "
            "8)"));
        const auto pattern = find<MatchingPattern>(db, 7);
        pattern.createView(db);
        // A second createView meets the existing view and throws, though it still logs, which is
        // why the log holds the create message twice.
        EXPECT_THROW(pattern.createView(db), DatabaseError);
        EXPECT_EQ(db.columnNames(QStringLiteral("outputCount_7")),
                  (QStringList{"shotlistId", "outputCount_7"}));
        QStringList result;
        // Ordering by shotlistId IS NULL sorts false before true, putting the NULL group last.
        for (const Row& row :
             db.fetchAll(QStringLiteral("SELECT shotlistId, outputCount_7 FROM outputCount_7 ORDER BY "
                                        "shotlistId IS NULL, shotlistId"))) {
            result << QStringLiteral("(%1, %2)")
                          .arg(row.get<std::optional<std::int64_t>>(0)
                                   ? QString::number(*row.get<std::optional<std::int64_t>>(0))
                                   : QStringLiteral("NULL"))
                          .arg(row.get<std::int64_t>(1));
        }
        // The view is part of the document file.
        EXPECT_EQ(db.fetchValue<QString>(
                      QStringLiteral("SELECT type FROM sqlite_schema WHERE name = 'outputCount_7'")),
                  QStringLiteral("view"));
        pattern.dropView(db);
        EXPECT_FALSE(db.fetchOne(QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'outputCount_7'")));
        // Dropping a view that was never made, for id 99, raises nothing and is still logged.
        MatchingPattern::dropView(db, 99);
        return result;
    });
    EXPECT_EQ(rows, (QStringList{"(1, 1)", "(NULL, 1)"}));
    EXPECT_EQ(log.messages(),
              (QStringList{"Creating output view for <private> 7", "Creating output view for <private> 7",
                           "Dropping output view for 7", "Dropping output view for 99"}));
}

TEST(MatchingPattern, ViewsOnlyForStoredOutputPatterns) {
    auto queue = preparedDocument();
    Platform::LogCapture log(QStringLiteral("Keelstone"));
    queue->write([](Database& db) {
        // No view is made for a capture pattern or for an output pattern without an id, and
        // dropView on a capture pattern does nothing; the unchanged sqlite_schema count and the
        // empty log show that none of these calls touched the schema.
        const auto schema = [&] {
            return *db.fetchValue<std::int64_t>(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema"));
        };
        const auto before = schema();
        MatchingPattern(4, QStringLiteral("Capture"), QStringLiteral("c"), false, false).createView(db);
        MatchingPattern(std::nullopt, QStringLiteral("New"), QStringLiteral("n"), true, false).createView(db);
        MatchingPattern(4, QStringLiteral("Capture"), QStringLiteral("c"), false, false).dropView(db);
        EXPECT_EQ(schema(), before);
    });
    EXPECT_TRUE(log.messages().isEmpty());
}

TEST(MatchingPattern, OutputStatusColumnQuotesOddNames) {
    auto queue = preparedDocument();
    // The names hold a double quote, a statement terminator and a space, and each must serve as a
    // result column name.
    const std::vector<QString> odd{QStringLiteral("Web \"JPEG\""),
                                   QStringLiteral("a\"; DROP TABLE shotlist; --"),
                                   QStringLiteral("with space")};
    queue->write([&](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name) VALUES ('S');"
                                  "INSERT INTO captureFile (path, shotlistId) VALUES ('a.iiq', 1)"));
        std::vector<SelectionColumn> columns;
        for (const QString& name : odd) {
            const auto pattern = MatchingPattern::create(name, QStringLiteral("x"), true, false, db);
            db.execute(
                QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) "
                               "VALUES (?, 0, 1, ?)"),
                {name + QStringLiteral(".jpg"), *pattern.id});
            // Each pattern contributes one SelectionColumn; the SQL parts are joined into one
            // SELECT, and their arguments are appended in the same order so the placeholders line
            // up.
            columns.push_back(pattern.outputStatusRequest());
        }
        QStringList selection;
        std::vector<DatabaseValue> arguments;
        for (const auto& column : columns) {
            selection << column.sql;
            arguments.insert(arguments.end(), column.arguments.begin(), column.arguments.end());
        }
        const auto row =
            db.fetchOne(QStringLiteral("SELECT %1 FROM outputFile").arg(selection.join(", ")), arguments);
        ASSERT_TRUE(row);
        ASSERT_EQ(row->count(), 3);
        for (int index = 0; index < 3; ++index) {
            // The result columns are named by outputColumnName, in the order the patterns were
            // created.
            EXPECT_EQ(row->columnNames().at(index), MatchingPattern::outputColumnName(odd[index]));
            EXPECT_EQ(row->get<std::int64_t>(index), 1);
        }
        // shotlist still existing shows that the second name stayed a column name and was not run
        // as SQL.
        EXPECT_TRUE(db.tableExists(QStringLiteral("shotlist")));
    });
}
