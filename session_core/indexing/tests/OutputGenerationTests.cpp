/*
 * Tests output generation: each matching pattern is rendered for each capture file of a shot into
 * outputFile rows, and the tests also cover needsOutputList, outputFileExists on disk and
 * OutputFolderIndexer. The fixture seeds shots A and Empty, puts all three capture files in A and
 * creates the JPEG and TIFF patterns, while helpers run generation and queries through the
 * document's queue. Later tests check that a regenerated list keeps what indexing found at
 * unchanged paths, that a path rendered for several files is taken over with a log line, and that
 * a long list is stored in rendering order.
 */
#include "platform/log/LogCapture.h"
#include "platform/sql/Database.h"
#include "platform/sql/Record.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"
#include "session_core/database/OutputFile.h"
#include "session_core/indexing/ActionError.h"
#include "session_core/indexing/OutputFolderIndexer.h"
#include "session_core/indexing/OutputGeneration.h"
#include "session_core/indexing/tests/AssignmentFixture.h"
#include "session_core/indexing/tests/DocumentFixture.h"
#include "session_core/indexing/tests/IndexingFixtures.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>

using namespace Keelstone;
using namespace IndexingTesting;
using Platform::Sql::Database;

namespace {

// Shot "A" with three assigned capture files and the output patterns "JPEG" and "TIFF".
class OutputGenerationTests : public ::testing::Test {
protected:
    void SetUp() override {
        // Every seeded file is then put in A, so Empty has no capture files.
        seedShotsAndFiles(
            *queue, {{QStringLiteral("A")}, {QStringLiteral("Empty")}},
            {QStringLiteral("A/A_0001.IIQ"), QStringLiteral("A/A_0002.IIQ"), QStringLiteral("A/A_0003.IIQ")});
        queue->write([](Database& db) {
            db.execute(QStringLiteral(
                "UPDATE captureFile SET shotlistId = (SELECT id FROM shotlist WHERE name = 'A')"));
            // With name JPEG, A/A_0001.IIQ renders as JPEG/A_0001.jpg, which is what the tests
            // below expect; renaming the pattern changes that folder.
            MatchingPattern::create(QStringLiteral("JPEG"),
                                    QStringLiteral("{OutputPattern}/{Filename}{OutputExtension jpg}"), true,
                                    false, db);
            MatchingPattern::create(QStringLiteral("TIFF"),
                                    QStringLiteral("{OutputPattern}/{Filename}{OutputExtension tif}"), true,
                                    false, db);
        });
    }

    Shot shot(const QString& name = QStringLiteral("A")) {
        return queue->read([&](Database& db) {
            // Dereferences the fetch, so the named shot must exist.
            return *Shot::all().filter(QStringLiteral("name = ?"), {name}).fetchOne(db);
        });
    }

    void generate(const Shot& target) {
        queue->write(
            [&](Database& db) { generateOutputFiles(db, target, sessionShared(), QStringLiteral("Doc")); });
    }

    bool needsList(const Shot& target) {
        return queue->read([&](Database& db) { return needsOutputList(db, target); });
    }

    QStringList outputPaths() {
        const auto paths = queue->read([](Database& db) {
            return db.fetchValues<QString>(QStringLiteral("SELECT path FROM outputFile ORDER BY path"));
        });
        return QStringList(paths.begin(), paths.end());
    }

    void setOutputFolder(const QString& folder) {
        DocumentSettings::setFolder(&DocumentSettings::outputFolder, QUrl::fromLocalFile(folder),
                                    std::nullopt, *queue);
    }

    // Each test gets a new prepared document before SetUp runs.
    std::unique_ptr<Platform::Sql::DatabaseQueue> queue = preparedDocument();
};

} // namespace

TEST_F(OutputGenerationTests, ThreeFilesAndTwoPatternsGiveSixOutputFiles) {
    const Shot a = shot();
    // A needs a list before its first generation and not after it.
    EXPECT_TRUE(needsList(a));
    generate(a);
    EXPECT_EQ(outputPaths(),
              (QStringList{QStringLiteral("JPEG/A_0001.jpg"), QStringLiteral("JPEG/A_0002.jpg"),
                           QStringLiteral("JPEG/A_0003.jpg"), QStringLiteral("TIFF/A_0001.tif"),
                           QStringLiteral("TIFF/A_0002.tif"), QStringLiteral("TIFF/A_0003.tif")}));
    EXPECT_FALSE(needsList(a));
    // Regenerating replaces the list as a whole.
    generate(a);
    // Six rows, not twelve: the second run replaces the first list.
    EXPECT_EQ(outputPaths().size(), 6);
}

// Adding a pattern flags shot A again, but not Empty, which has no files.
TEST_F(OutputGenerationTests, ANewPatternFlagsShotsWithFilesOnly) {
    generate(shot());
    queue->write([](Database& db) {
        MatchingPattern::create(QStringLiteral("PNG"), QStringLiteral("{Filename}.png"), true, false, db);
    });
    EXPECT_TRUE(needsList(shot()));
    EXPECT_FALSE(needsList(shot(QStringLiteral("Empty"))));
}

// With TIFF's pattern empty only the three JPEG rows are made, a line with redacted values is
// logged, and A still needs a list.
TEST_F(OutputGenerationTests, AnEmptyRenderingGivesNoRowAndALogLine) {
    queue->write([](Database& db) {
        db.execute(QStringLiteral("UPDATE matchingPattern SET pattern = '' WHERE name = 'TIFF'"));
    });
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    generate(shot());
    EXPECT_EQ(outputPaths().size(), 3);
    EXPECT_TRUE(
        logs.messages().contains(QStringLiteral("Skipping empty output pattern '<private>' for <private>")));
    EXPECT_TRUE(needsList(shot()));
}

TEST_F(OutputGenerationTests, AFolderAtAnOutputPathCountsAsExisting) {
    FixtureFolder output;
    output.write(QStringLiteral("JPEG/A_0001.jpg"));
    // A folder sitting at an output path also counts as an existing output.
    output.makeFolder(QStringLiteral("TIFF/A_0002.tif"));
    const QUrl folder = QUrl::fromLocalFile(output.path());
    EXPECT_TRUE(outputFileExists(QStringLiteral("JPEG/A_0001.jpg"), folder));
    EXPECT_TRUE(outputFileExists(QStringLiteral("TIFF/A_0002.tif"), folder));
    EXPECT_FALSE(outputFileExists(QStringLiteral("JPEG/A_0002.jpg"), folder));
    // A path that climbs out with ../ and back in by the folder's own name is refused, even though
    // the file exists there.
    EXPECT_FALSE(outputFileExists(QStringLiteral("../") + QFileInfo(output.path()).fileName() +
                                      QStringLiteral("/JPEG/A_0001.jpg"),
                                  folder));

    const Shot a = shot();
    generate(a);
    // Indexing marks exactly the two paths present on disk.
    queue->write([&](Database& db) { indexOutputFiles(db, a, folder); });
    const auto existing = queue->read([](Database& db) {
        return db.fetchValues<QString>(
            QStringLiteral("SELECT path FROM outputFile WHERE fileExists = 1 ORDER BY path"));
    });
    EXPECT_EQ(QStringList(existing.begin(), existing.end()),
              (QStringList{QStringLiteral("JPEG/A_0001.jpg"), QStringLiteral("TIFF/A_0002.tif")}));
}

// Generating one output returns the stored row with its new id and the on-disk check already
// applied; the row read back by id must equal it.
TEST_F(OutputGenerationTests, OneFilesOutputIsTestedAndReturnedWithItsId) {
    FixtureFolder output;
    output.write(QStringLiteral("JPEG/A_0002.jpg"));
    const Shot a = shot();
    const auto result = queue->write([&](Database& db) {
        const CaptureFile file =
            *a.captureFiles().filter(QStringLiteral("path = 'A/A_0002.IIQ'")).fetchOne(db);
        const MatchingPattern jpeg = *MatchingPattern::all().filterName(QStringLiteral("JPEG")).fetchOne(db);
        return generateOutputFile(db, a, file,
                                  DecodedOutputPattern{jpeg, sessionShared().decode(jpeg.pattern)},
                                  QUrl::fromLocalFile(output.path()), sessionShared(), std::nullopt);
    });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->id.has_value());
    EXPECT_EQ(result->path, QStringLiteral("JPEG/A_0002.jpg"));
    EXPECT_TRUE(result->fileExists);
    const auto stored =
        queue->read([&](Database& db) { return Platform::Sql::fetchOne<OutputFile>(db, *result->id); });
    EXPECT_EQ(stored, result);
}

TEST_F(OutputGenerationTests, TheIndexerNeedsAnOutputFolder) {
    try {
        // The failure line runs only if the constructor returns; the error must carry the
        // output-folder text.
        queue->read([](Database& db) { return OutputFolderIndexer(db, false, std::nullopt); });
        ADD_FAILURE() << "made an indexer without an output folder";
    } catch (const ActionError& error) {
        EXPECT_EQ(error.text(), QStringLiteral("Document settings missing output folder"));
    }
}

TEST_F(OutputGenerationTests, TheIndexerRegeneratesWhatDisagreesAndSetsStatuses) {
    FixtureFolder output;
    for (const QString& path : {QStringLiteral("JPEG/A_0001.jpg"), QStringLiteral("JPEG/A_0002.jpg"),
                                QStringLiteral("JPEG/A_0003.jpg"), QStringLiteral("TIFF/A_0001.tif")}) {
        // Four of A's six outputs exist on disk.
        output.write(path);
    }
    setOutputFolder(output.path());
    const QUrl document = QUrl::fromLocalFile(output.path(QStringLiteral("My Shoot.shotlist")));
    std::shared_ptr<Progress> shown;
    Platform::LogCapture logs(QStringLiteral("Tessery"));
    queue->write([&](Database& db) {
        const OutputFolderIndexer indexer(db, false, document);
        // The document name is the file name without its .shotlist extension.
        EXPECT_EQ(indexer.documentName(), QStringLiteral("My Shoot"));
        indexer.indexOutputFolder(db, sessionShared(), shown);
    });
    EXPECT_EQ(outputPaths().size(), 6);
    EXPECT_TRUE(logs.messages().contains(QStringLiteral("Shot <private> needs output list")));
    const auto status = queue->read([](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT status FROM shotlist WHERE name = 'A'"));
    });
    // The status check relies on the indexer having first generated A's list, which the log line
    // confirms.
    EXPECT_EQ(status, 2); // 4 of 6 outputs exist: in progress
    EXPECT_EQ(shown->value().description, QStringLiteral("Indexing Output Folder"));
    EXPECT_EQ(shown->value().totalUnitCount, 2);
    EXPECT_EQ(shown->value().completedUnitCount, 2);
}

// Regenerating a shot's list (closing the settings reassigns every shot) must not forget
// what the last output index found on disk for the paths the patterns still render.
TEST_F(OutputGenerationTests, ARegeneratedListKeepsWhatIndexingFoundAtUnchangedPaths) {
    FixtureFolder output;
    output.write(QStringLiteral("JPEG/A_0001.jpg"));
    output.write(QStringLiteral("TIFF/A_0003.tif"));
    const QUrl folder = QUrl::fromLocalFile(output.path());
    const Shot a = shot();
    generate(a);
    queue->write([&](Database& db) { indexOutputFiles(db, a, folder); });
    const auto existing = [&] {
        const auto paths = queue->read([](Database& db) {
            return db.fetchValues<QString>(
                QStringLiteral("SELECT path FROM outputFile WHERE fileExists = 1 ORDER BY path"));
        });
        return QStringList(paths.begin(), paths.end());
    };
    const QStringList found{QStringLiteral("JPEG/A_0001.jpg"), QStringLiteral("TIFF/A_0003.tif")};
    ASSERT_EQ(existing(), found);

    const auto regenerate = [&] {
        queue->write([&](Database& db) {
            // What the last index found is read before generating and passed in, so rows at paths
            // rendered again keep fileExists.
            const FoundOutputs before = foundOutputs(db);
            generateOutputFiles(db, a, decodedOutputPatterns(db, sessionShared()), sessionShared(),
                                QStringLiteral("Doc"), before);
        });
    };
    regenerate();
    EXPECT_EQ(existing(), found) << "the same paths, the same files";
    EXPECT_EQ(outputPaths().size(), 6);

    // A renamed pattern renders other paths: nothing is known of them until the next index.
    queue->write([](Database& db) {
        // After renaming, JPEG/A_0001.jpg is no longer rendered; the JPG paths have no found
        // record, so only the TIFF file remains marked.
        db.execute(QStringLiteral("UPDATE matchingPattern SET name = 'JPG' WHERE name = 'JPEG'"));
    });
    regenerate();
    EXPECT_EQ(existing(), QStringList{QStringLiteral("TIFF/A_0003.tif")});
}

// A pattern that renders one path for several capture files leaves one row: each later
// file takes the path over, from its own shot or another, and the log says whose it was.
TEST_F(OutputGenerationTests, AnOutputPathAlreadyTakenIsTakenOverAndLogged) {
    queue->write([](Database& db) {
        // A_0003 moves to Empty, and the Sheet pattern renders the same Sheet.jpg for every file.
        db.execute(QStringLiteral("UPDATE captureFile SET shotlistId = (SELECT id FROM shotlist WHERE name = "
                                  "'Empty') WHERE path = 'A/A_0003.IIQ'"));
        MatchingPattern::create(QStringLiteral("Sheet"), QStringLiteral("Sheet.jpg"), true, false, db);
    });
    const auto ids = queue->read([](Database& db) {
        // Capture file base names and pattern names share one map, so they must not collide.
        std::map<QString, std::int64_t> byName;
        for (const auto& row : db.fetchAll(QStringLiteral("SELECT path, id FROM captureFile"))) {
            byName[QFileInfo(row.get<QString>(0)).completeBaseName()] = row.get<std::int64_t>(1);
        }
        for (const auto& row : db.fetchAll(QStringLiteral("SELECT name, id FROM matchingPattern"))) {
            byName[row.get<QString>(0)] = row.get<std::int64_t>(1);
        }
        return byName;
    });
    // QString::arg fills the lowest placeholder first: `to` fills %1, `from` fills %2, and the
    // Sheet id fills both %3.
    const auto takenOver = [&](const char* from, const char* to) {
        return QStringLiteral(
                   "Output '<private>' of capture file %1 (pattern %3) replaces the one of capture "
                   "file %2 (pattern %3)")
            .arg(ids.at(QLatin1String(to)))
            .arg(ids.at(QLatin1String(from)))
            .arg(ids.at(QStringLiteral("Sheet")));
    };
    const auto sheetOwner = [&] {
        return queue->read([](Database& db) {
            return db.fetchValue<std::int64_t>(
                QStringLiteral("SELECT captureFileId FROM outputFile WHERE path = 'Sheet.jpg'"));
        });
    };
    struct Step {
        const char* shot;
        QStringList logged;
        const char* owner;
    };
    const std::vector<Step> steps{
        {"Empty", {}, "A_0003"},
        {"A", {takenOver("A_0003", "A_0001"), takenOver("A_0001", "A_0002")}, "A_0002"},
        // The shot's own rows go first, so the path is free again for its first file.
        {"A", {takenOver("A_0001", "A_0002")}, "A_0002"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shot);
        // The takeover lines are captured under Keelstone, not Tessery.
        Platform::LogCapture logs(QStringLiteral("Keelstone"));
        generate(shot(QLatin1String(step.shot)));
        const QStringList replaced = logs.messages().filter(QStringLiteral("replaces"));
        EXPECT_EQ(replaced.join(u'\n'), step.logged.join(u'\n'));
        EXPECT_EQ(sheetOwner(), ids.at(QLatin1String(step.owner)));
    }
    // JPEG and TIFF for three files, one sheet.
    EXPECT_EQ(outputPaths().size(), 7);
    // Empty lost its sheet row to A, so it needs a list again.
    EXPECT_TRUE(needsList(shot(QStringLiteral("Empty"))));
}

// A list long enough to be written many rows a statement: every row keeps its own
// values, found or not, in the order the patterns render them.
TEST_F(OutputGenerationTests, ALongListStoresEachRowInRenderingOrder) {
    // Rows in the expected order are JPEG for files 1 to 37, then TIFF for the same files.
    constexpr int fileCount = 37; // 74 rows under two patterns
    const auto [files, jpeg, tiff] = queue->write([](Database& db) {
        // Files 4 to 37 join A, named with four zero-padded digits like the seeded ones.
        for (int number = 4; number <= fileCount; ++number) {
            db.execute(QStringLiteral("INSERT INTO captureFile (path, shotlistId) VALUES (?, (SELECT id FROM "
                                      "shotlist WHERE name = 'A'))"),
                       {QStringLiteral("A/A_%1.IIQ").arg(number, 4, 10, QLatin1Char('0'))});
        }
        return std::tuple(db.fetchAll(QStringLiteral("SELECT id, path FROM captureFile ORDER BY id")),
                          *db.fetchValue<std::int64_t>(
                              QStringLiteral("SELECT id FROM matchingPattern WHERE name = 'JPEG'")),
                          *db.fetchValue<std::int64_t>(
                              QStringLiteral("SELECT id FROM matchingPattern WHERE name = 'TIFF'")));
    });
    ASSERT_EQ(files.size(), std::size_t(fileCount));
    // The first two entries match rendered rows. The third pairs a JPEG path with the TIFF
    // pattern, so it must mark nothing: found means pattern and path together.
    const FoundOutputs found{{jpeg, QStringLiteral("JPEG/A_0005.jpg")},
                             {tiff, QStringLiteral("TIFF/A_0037.tif")},
                             {tiff, QStringLiteral("JPEG/A_0006.jpg")}};
    // A true flag prints as 1, which the regex at the end matches.
    const auto rowText = [](const QString& path, bool exists, std::int64_t file, std::int64_t pattern) {
        return QStringLiteral("%1 %2 %3 %4").arg(path).arg(exists).arg(file).arg(pattern);
    };
    QStringList expected;
    for (const auto& [pattern, folder, extension] :
         {std::tuple(jpeg, QStringLiteral("JPEG"), QStringLiteral("jpg")),
          std::tuple(tiff, QStringLiteral("TIFF"), QStringLiteral("tif"))}) {
        for (const auto& file : files) {
            const QString path =
                QStringLiteral("%1/%2.%3")
                    .arg(folder, QFileInfo(file.get<QString>(1)).completeBaseName(), extension);
            // A row is expected as found only when its exact pattern-and-path pair is in the set.
            expected << rowText(path, found.contains({pattern, path}), file.get<std::int64_t>(0), pattern);
        }
    }

    const Shot a = shot();
    queue->write([&](Database& db) {
        generateOutputFiles(db, a, decodedOutputPatterns(db, sessionShared()), sessionShared(),
                            QStringLiteral("Doc"), found);
    });
    // Reading by id makes insertion order part of the check, so rows must be stored in rendering
    // order.
    const auto stored = queue->read([&](Database& db) {
        QStringList texts;
        for (const auto& row : db.fetchAll(QStringLiteral(
                 "SELECT path, fileExists, captureFileId, matchingPatternId FROM outputFile ORDER BY id"))) {
            texts << rowText(row.get<QString>(0), row.get<bool>(1), row.get<std::int64_t>(2),
                             row.get<std::int64_t>(3));
        }
        return texts;
    });
    EXPECT_EQ(stored.join(u'\n'), expected.join(u'\n'));
    // Two of the found are this list's own.
    EXPECT_EQ(expected.filter(QRegularExpression(QStringLiteral("^\\S+ 1 "))).size(), 2);
}
