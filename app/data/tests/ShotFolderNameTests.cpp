/*
 * Tests the notice shown when shot names would make folders that cannot exist, that are hidden, or
 * that indexing or monitoring leaves out. shotFolderNamesNotice takes the names and an optional
 * test folder name. It returns a description that names each offending name once, grouped by kind,
 * and a reason. The groups run in this order: invalid, hidden, skipped by indexing, ignored by
 * monitoring. description() keeps only the description. The last test reaches the same notice
 * through the shot name text column, which reads the test folder name from the document's
 * settings.
 */
#include "app/data/editing/ShotFolderNames.h"
#include "app/data/editing/TextColumns.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/SessionRepository.h"

#include <gtest/gtest.h>

using namespace Tessery;

namespace {

// Gives nullopt when no name needs a notice.
std::optional<QString> description(const QStringList& names,
                                   const std::optional<QString>& testFolderName = std::nullopt) {
    const std::optional<ShotFolderNamesNotice> notice = shotFolderNamesNotice(names, testFolderName);
    return notice ? std::optional(notice->description) : std::nullopt;
}

// Only a leading dot makes a hidden folder, so "Hero." and " .spaced" pass. A repeated ".Hero" is
// named once and switches the sentence to the plural. A name with "/" is reported only as invalid,
// even when it begins with a dot. An empty list gives nothing.
TEST(ShotFolderNames, OneNoticeNamesEachShotWithoutAUsableFolderOnce) {
    const struct {
        QStringList names;
        std::optional<QString> notice;
    } cases[] = {
        {{"Hero", "Detail", "..Two.Dots"},
         "The shot \u201C..Two.Dots\u201D gets a hidden folder, "
         "which indexing skips."},
        {{"Hero", "Detail. Close", " .spaced", "Hero."}, std::nullopt},
        {{".Hero", "Detail", ".Hero", ".Close Up"},
         "The shots \u201C.Hero\u201D, \u201C.Close Up\u201D get hidden folders, which indexing skips."},
        // "." and ".." are no hidden folders: they stand for the folder itself and its parent.
        {{"Hero", "."}, "The name of the shot \u201C.\u201D can’t be a folder name."},
        {{"a/b", "/abs", "..", ".", "a/b"},
         "The names of the shots \u201Ca/b\u201D, \u201C/abs\u201D, \u201C..\u201D, \u201C.\u201D can’t be "
         "folder names."},
        {{".Hero", "..", "Detail"},
         "The name of the shot \u201C..\u201D can’t be a folder name. The shot \u201C.Hero\u201D gets a "
         "hidden folder, which indexing skips."},
        {{".hidden/nested"}, "The name of the shot \u201C.hidden/nested\u201D can’t be a folder name."},
        {{}, std::nullopt},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.names.join(u'|').toStdString());
        EXPECT_EQ(description(example.names), example.notice);
    }
    // The reason speaks of what the names have.
    EXPECT_EQ(
        shotFolderNamesNotice({QStringLiteral(".Hero")})->reason,
        QStringLiteral("A name that begins with “.” makes a hidden folder, so its files are not counted. "
                       "Rename the shot to have them counted."));
    // The reason for ".." speaks of exporting and not of hidden folders. The reason for "a/b"
    // quotes the slash.
    const QString dots = shotFolderNamesNotice({QStringLiteral("..")})->reason;
    EXPECT_TRUE(dots.contains(QStringLiteral("exporting the capture folders leaves it out")))
        << dots.toStdString();
    EXPECT_FALSE(dots.contains(QStringLiteral("hidden"))) << dots.toStdString();
    EXPECT_TRUE(shotFolderNamesNotice({QStringLiteral("a/b")})->reason.contains(QStringLiteral("“/”")));
}

// Folders the index or the live path always leaves out: "CaptureOne" and the test
// folder's name (as the walk compares them), and names the live path takes for temporary
// files. Each is told with what becomes of its files.
TEST(ShotFolderNames, NamesWhoseFoldersAreAlwaysLeftOutAreTold) {
    // The precomposed and the decomposed spelling: a decomposed shot name still matches a
    // precomposed test folder name.
    const QString cafe = QStringLiteral("Caf\u00E9");
    const QString cafeDecomposed = QStringLiteral("Cafe\u0301");
    // Matches are case-sensitive: "captureone" and "test" pass. Names beginning with lowercase
    // "temp", such as "temp shots" and "template.v2", are ignored by monitoring, while "Temp",
    // "Temperature", "te.mp" and "a temp" pass. The last case shows all four groups in their fixed
    // order.
    const struct {
        QStringList names;
        std::optional<QString> testFolderName;
        std::optional<QString> notice;
    } cases[] = {
        {{"Hero", "CaptureOne"},
         std::nullopt,
         "The shot \u201CCaptureOne\u201D gets a folder that indexing skips."},
        // Letter case counts, as in the walk.
        {{"captureone", "CAPTUREONE", "Capture One"}, std::nullopt, std::nullopt},
        {{"Test", "Hero"}, "Test", "The shot \u201CTest\u201D gets a folder that indexing skips."},
        {{"test"}, "Test", std::nullopt},
        {{cafeDecomposed},
         cafe,
         "The shot \u201C" + cafeDecomposed + "\u201D gets a folder that indexing skips."},
        {{"CaptureOne", "Test", "CaptureOne"},
         "Test",
         "The shots \u201CCaptureOne\u201D, \u201CTest\u201D get folders that indexing skips."},
        {{"temp shots", "template.v2", "Hero"},
         std::nullopt,
         "The shots \u201Ctemp shots\u201D, \u201Ctemplate.v2\u201D get folders that monitoring ignores."},
        // The live path looks at the name without its extension, letter case counting.
        {{"Temp", "Temperature", "te.mp", "a temp"}, std::nullopt, std::nullopt},
        {{".temp", "temp", "CaptureOne", ".."},
         std::nullopt,
         "The name of the shot \u201C..\u201D can’t be a folder name. The shot \u201C.temp\u201D gets a "
         "hidden "
         "folder, which indexing skips. The shot \u201CCaptureOne\u201D gets a folder that indexing skips. "
         "The "
         "shot \u201Ctemp\u201D gets a folder that monitoring ignores."},
    };
    for (const auto& example : cases) {
        SCOPED_TRACE(example.names.join(u'|').toStdString());
        EXPECT_EQ(description(example.names, example.testFolderName), example.notice);
    }
    // Each kind has its own reason. The CaptureOne reason mentions Capture One's files but not the
    // test folder, the Test reason mentions the test folder, and the temp reason says the files
    // are counted only when the capture folder is indexed.
    const QString captureOne = shotFolderNamesNotice({QStringLiteral("CaptureOne")})->reason;
    EXPECT_TRUE(captureOne.contains(QStringLiteral("Capture One’s own files"))) << captureOne.toStdString();
    EXPECT_FALSE(captureOne.contains(QStringLiteral("test folder"))) << captureOne.toStdString();
    const QString test = shotFolderNamesNotice({QStringLiteral("Test")}, QStringLiteral("Test"))->reason;
    EXPECT_TRUE(test.contains(QStringLiteral("test folder"))) << test.toStdString();
    const QString temp = shotFolderNamesNotice({QStringLiteral("temp")})->reason;
    EXPECT_TRUE(temp.contains(QStringLiteral("counted only when the capture folder is indexed")))
        << temp.toStdString();
}

// The shot name's column tells what the document's own settings make of the name; the
// other text columns have no notice.
TEST(ShotFolderNames, TheNameColumnsNoticeReadsTheDocumentsTestFolder) {
    // An in-memory document prepared with the session schema; each notice is read inside a write
    // transaction.
    auto document = Platform::Sql::DatabaseQueue::inMemory(Keelstone::SessionRepository::configuration());
    Keelstone::SessionRepository(*document).prepare();
    const auto notice = [&](const QString& name) -> std::optional<QString> {
        const std::optional<TextNotice> told = document->write(
            [&](Platform::Sql::Database& db) { return TextColumns::shotName().notice(db, name); });
        return told ? std::optional(told->description) : std::nullopt;
    };
    EXPECT_EQ(notice(QStringLiteral(".Hero")), description({QStringLiteral(".Hero")}));
    EXPECT_EQ(notice(QStringLiteral("..")), description({QStringLiteral("..")}));
    // "Proofs" gets no notice until it is saved as the test folder name below, so the column reads
    // the settings on each call.
    EXPECT_EQ(notice(QStringLiteral("Proofs")), std::nullopt);
    document->write([](Platform::Sql::Database& db) {
        Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::fetchOrDefault(db);
        settings.testFolderName = QStringLiteral("Proofs");
        settings.save(db);
    });
    EXPECT_EQ(notice(QStringLiteral("Proofs")),
              QStringLiteral("The shot \u201CProofs\u201D gets a folder that indexing skips."));
    // The nickname column has no notice at all.
    EXPECT_FALSE(TextColumns::shotNickname().notice);
}

} // namespace
