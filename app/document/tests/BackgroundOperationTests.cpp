/*
 * Tests of the operations a SessionWorker runs in the background: the window's working counter,
 * the metadata scan, Index Capture Folder and Delete All Shots. Most tests build a worker on a
 * fresh document and point its capture folder at a temporary directory through the document
 * settings. They seed rows with dbQueue().write, run an operation and wait for it with finish.
 * They then check rows through dbQueue().read, signals through QSignalSpy and log lines through
 * LogCapture.
 */
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/log/LogCapture.h"
#include "platform/testing/BindingPermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace Tessery;
using DocumentTesting::finish;
using Platform::Sql::Database;

// Stores `folder` as a file URL in the document's capture folder setting, which the scan and the
// index read. It goes through the worker's base URL and database queue, as the document itself
// would.
void setCaptureFolder(SessionWorker& worker, const QString& folder) {
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(folder), worker.baseURL(), worker.dbQueue());
}

// Pastes `table` straight after FROM, so callers may append a WHERE clause. Returns -1 when the
// read yields no value, which never equals an expected count.
std::int64_t count(SessionWorker& worker, const QString& table) {
    return worker.dbQueue()
        .read([&](Database& db) {
            return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM ") + table);
        })
        .value_or(-1);
}

// The flag is a counter rather than a bool: with two begins, only the second end lowers it.
TEST(WorkingCounterTest, TheFirstOfTwoOperationsToEndDoesNotLowerTheFlag) {
    SessionWorker worker(false);
    QSignalSpy changes(&worker.window(), &WindowState::workingChanged);
    // The window state is driven from the main thread here, so the test first checks that it runs
    // there.
    Platform::assertMainThread();
    worker.window().beginWorking();
    worker.window().beginWorking();
    worker.window().endWorking();
    EXPECT_TRUE(worker.window().working());
    worker.window().endWorking();
    EXPECT_FALSE(worker.window().working());
    // Only the two transitions emit: the rise at the first begin and the fall at the second end.
    // The inner begin and end emit nothing.
    EXPECT_EQ(changes.count(), 2);
    // An unmatched end leaves the count at zero.
    worker.window().endWorking();
    // If the unmatched end had taken the count to -1, this begin would bring it to 0 and leave
    // working false.
    worker.window().beginWorking();
    EXPECT_TRUE(worker.window().working());
    worker.window().endWorking();
    EXPECT_FALSE(worker.window().working());
}

// Two raws, a sidecar giving the first one rating 4, and a settings document with colour tag index
// 2 for each. The rows start with ratings 0 and 2, so a change shows the scan read the sidecar.
TEST(MetadataScanTest, ReadsSidecarsWritesThemBackAndSetsTheFlag) {
    QTemporaryDir capture;
    ASSERT_TRUE(QDir().mkpath(capture.filePath(QStringLiteral("Hero"))));
    DocumentTesting::writeFile(capture.filePath(QStringLiteral("Hero/Hero_0001.IIQ")), "raw");
    DocumentTesting::writeFile(capture.filePath(QStringLiteral("Hero/Hero_0002.IIQ")), "raw");
    // Runs the external metadata tool to write the first raw's sidecar, so the tool must be on
    // PATH.
    DocumentTesting::run(QStringLiteral("exiftool"), {QStringLiteral("-q"), QStringLiteral("-o"),
                                                      capture.filePath(QStringLiteral("Hero/Hero_0001.xmp")),
                                                      QStringLiteral("-XMP-xmp:Rating=4")});
    // Each file's settings document beside it, as Capture One keeps them.
    const QByteArray settings =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<IMG K=\"IMG\"><VAR K=\"Variant\">"
        "<AL K=\"Adjustments\"><E K=\"Color_Tag_Index\" V=\"2\"/></AL></VAR></IMG>\n";
    ASSERT_TRUE(QDir().mkpath(capture.filePath(QStringLiteral("Hero/CaptureOne/Settings153"))));
    // Both raws get the same settings document, named after the raw plus ".cos".
    for (const char* name : {"Hero_0001.IIQ.cos", "Hero_0002.IIQ.cos"}) {
        DocumentTesting::writeFile(
            capture.filePath(QStringLiteral("Hero/CaptureOne/Settings153/") + QLatin1String(name)), settings);
    }
    SessionWorker worker(false);
    setCaptureFolder(worker, capture.path());
    worker.dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag) VALUES "
                                  "('Hero/Hero_0001.IIQ', 3, 0, 0), ('Hero/Hero_0002.IIQ', 3, 2, 0)"));
    });
    Platform::LogCapture log(QStringLiteral("Tessery"));
    // Made after setup, so it counts only the scan's own rise and fall, which is 2.
    QSignalSpy working(&worker.window(), &WindowState::workingChanged);
    // finish waits until the operation has ended, so the flag and rows can be checked next.
    finish(worker.indexing().scanMetadata());
    EXPECT_TRUE(worker.metadataScanned());
    EXPECT_FALSE(worker.window().working());
    EXPECT_EQ(working.count(), 2);
    const auto rating = worker.dbQueue().read([](Database& db) {
        return db.fetchValue<std::int64_t>(
            QStringLiteral("SELECT starRating FROM captureFile WHERE path = 'Hero/Hero_0001.IIQ'"));
    });
    // The row said 0 and the sidecar said 4, so 4 shows the sidecar's value was written into the
    // row.
    EXPECT_EQ(rating, 4);
    // Exactly one timing line is expected per scan.
    EXPECT_EQ(log.messages().filter(QStringLiteral("Scanning metadata for completed in ")).size(), 1);
}

// With no capture folder set, the scan fails, logs one error, leaves the flag unset and still
// lowers working. An empty folder with no capture rows then succeeds and sets the flag.
TEST(MetadataScanTest, WithoutCaptureFilesTheWriteCommitsAndWithoutFolderItFails) {
    QTemporaryDir capture;
    SessionWorker worker(false);
    {
        Platform::LogCapture log(QStringLiteral("Tessery"));
        finish(worker.indexing().scanMetadata());
        EXPECT_FALSE(worker.metadataScanned());
        EXPECT_EQ(log.messages().filter(QStringLiteral("Error scanning metadata: ")).size(), 1);
        EXPECT_FALSE(worker.window().working());
    }
    setCaptureFolder(worker, capture.path());
    finish(worker.indexing().scanMetadata());
    EXPECT_TRUE(worker.metadataScanned());
}

// A folder inside that cannot be read is left out and named, the rest indexed, and the
// files counted in it before stay counted as they were, which the alert says; the capture
// folder itself fails the index.
TEST(IndexCaptureFolderTest, AnUnreadableFolderInsideIsReportedAndTheRestIndexed) {
    // `locked` is relative to the capture folder, and "." names the capture folder itself. `mode`
    // defaults to 0, so the folder loses every permission. Trace for an inner folder: the rows
    // earlier, loose and locked/X_0001 are kept, and Hero_0001 is added, giving 4. For "." the
    // index fails and only the two seeded rows remain.
    const struct {
        const char* name;
        QString locked;       // made unreadable, relative to the capture folder
        std::int64_t indexed; // capture files after the operation
        qsizetype warnings;
        mode_t mode = 0;
    } cases[] = {
        {"another user's shot folder", QStringLiteral("Other"), 4, 1},
        {"lost+found deeper down", QStringLiteral("Hero/lost+found"), 4, 1},
        // Listed, but nothing in it can be looked at, as `chmod -R 644` leaves a copied card.
        {"a shot folder of mode 0644", QStringLiteral("Card"), 4, 1, 0644},
        // The capture folder itself still fails the whole index, which is told; earlier
        // rows stay.
        {"the capture folder", QStringLiteral("."), 2, 1},
        {"the capture folder of mode 0644", QStringLiteral("."), 2, 1, 0644},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Each case gets its own directory, so a chmod from one case cannot reach the next.
        QTemporaryDir capture;
        ASSERT_TRUE(QDir().mkpath(capture.filePath(QStringLiteral("Hero"))));
        DocumentTesting::writeFile(capture.filePath(QStringLiteral("Hero/Hero_0001.IIQ")), "raw");
        DocumentTesting::writeFile(capture.filePath(QStringLiteral("loose_0001.IIQ")), "raw");
        // One byte on disk matches the seeded fileSize of 1, so this row counts as still held and
        // no removal question is raised.
        DocumentTesting::writeFile(capture.filePath(QStringLiteral("earlier.IIQ")), "r");
        // For "." the directory already exists and mkpath still succeeds, so X_0001 lands loose in
        // the capture root.
        ASSERT_TRUE(QDir().mkpath(capture.filePath(testCase.locked)));
        DocumentTesting::writeFile(capture.filePath(testCase.locked + QStringLiteral("/X_0001.IIQ")), "raw");
        // cleanPath drops the trailing "/." so that chmod acts on the capture folder itself.
        const QByteArray locked = QFile::encodeName(QDir::cleanPath(capture.filePath(testCase.locked)));
        // The files are written before the folder is locked; after this they cannot be listed or
        // opened.
        ASSERT_EQ(::chmod(locked.constData(), testCase.mode), 0);
        {
            // The worker's threads start inside the scope and keep its permissions.
            const Testing::BindingPermissions permissions;
            ASSERT_TRUE(permissions.active());
            SessionWorker worker(false);
            setCaptureFolder(worker, capture.path());
            // The kept row must come through with its sidecar values intact: rating 4, tag 2, ISO
            // 800, source 'xmp'.
            worker.dbQueue().write([&](Database& db) {
                db.execute(QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag) "
                                          "VALUES ('earlier.IIQ', 1, 0, 0), ('loose_0001.IIQ', 3, 0, 0)"));
                // With "." no locked row is seeded, because a failed index must leave just the two
                // seeded rows.
                if (testCase.locked != QStringLiteral(".")) {
                    // As its sidecar said when it was read.
                    db.execute(
                        QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, "
                                       "exposureISO, metadataSource) VALUES (?, 3, 4, 2, 800, 'xmp')"),
                        {testCase.locked + QStringLiteral("/X_0001.IIQ")});
                }
            });
            QSignalSpy warnings(&worker, &SessionWorker::operationWarning);
            finish(worker.indexing().indexCaptureFolder());
            EXPECT_EQ(count(worker, QStringLiteral("captureFile")), testCase.indexed);
            if (testCase.locked != QStringLiteral(".")) {
                // The WHERE clause is appended after the table name, so this counts only the
                // untouched row.
                EXPECT_EQ(count(worker,
                                QStringLiteral("captureFile WHERE path = '%1/X_0001.IIQ' AND starRating = 4 "
                                               "AND colorTag = 2 AND exposureISO = 800 AND "
                                               "metadataSource = 'xmp'")
                                    .arg(testCase.locked)),
                          1);
            }
            // Each case, inner folder or root, gives exactly one warning.
            ASSERT_EQ(warnings.count(), testCase.warnings);
            if (testCase.warnings > 0) {
                EXPECT_TRUE(warnings.front().front().toString().contains(testCase.locked));
            }
            // The text about keeping the counted file applies only when an inner folder is
            // skipped, not when the whole index fails.
            if (testCase.locked != QStringLiteral(".")) {
                EXPECT_EQ(
                    warnings.front().at(1).toString(),
                    QStringLiteral("The file counted in them is kept as it was counted. Index Capture Folder "
                                   "counts it anew once it can be read."));
            }
        }
        ::chmod(locked.constData(), 0700);
    }
}

// Index Capture Folder replaces the files counted with what the folder holds. Whenever
// that removes a file counted before (one the folder no longer holds at its path with its
// size), whatever the folder looks like, it asks first, saying how many it removes and adds
// and where, and changes nothing (not the metadata flag either) until the user agrees to
// that many removals in that folder.
TEST(IndexCaptureFolderTest, AsksBeforeItRemovesAnyCountedFile) {
    // `counted` is (path, fileSize, starRating). A counted file survives only at the same path and
    // size: "other raw" is 9 bytes against 3, so it is removed. Trace for a frame counted since:
    // A_0001 and A_0002 are gone, giving "2 of the 3", and C_0002 is added.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> disk; // path, contents
        const char* counted;                                   // rows, as SQL values
        QString question;                 // its informative text; none when it asks nothing
        QStringList after;                // counted after the index, agreed to when asked
        const char* testFolder = nullptr; // the Test Folder Name set
    } cases[] = {
        {"another card",
         {{"C_0001.IIQ", "raw"}},
         "('A_0001.IIQ', 3, 2), ('A_0002.IIQ', 3, 0)",
         QStringLiteral("It holds none of the 2 files counted in it. Counting it anew removes them from the "
                        "document and adds the file at “%1” not counted yet."),
         {QStringLiteral("C_0001.IIQ")}},
        {"another card with the same name",
         {{"A_0001.IIQ", "other raw"}},
         "('A_0001.IIQ', 3, 2)",
         QStringLiteral(
             "It does not hold the file counted in it. Counting it anew removes it from the document "
             "and adds the file at “%1” not counted yet."),
         {QStringLiteral("A_0001.IIQ")}},
        {"a counted file deleted",
         {{"A_0001.IIQ", "raw"}, {"C_0001.IIQ", "raw"}, {"C_0002.IIQ", "raw"}},
         "('A_0001.IIQ', 3, 2), ('A_0002.IIQ', 3, 0)",
         QStringLiteral(
             "1 of the 2 files counted in it is no longer there. Counting it anew removes it from the "
             "document and adds the 2 files at “%1” not counted yet."),
         {QStringLiteral("A_0001.IIQ"), QStringLiteral("C_0001.IIQ"), QStringLiteral("C_0002.IIQ")}},
        // A drive's bare mount point, or the folder made again in it.
        {"an empty folder",
         {},
         "('A_0001.IIQ', 3, 2), ('A_0002.IIQ', 3, 0)",
         QStringLiteral("It holds none of the 2 files counted in it. Counting it anew removes them from the "
                        "document; “%1” holds no file to add."),
         {}},
        // Another card at the path, with a frame counted live since it came.
        {"another card with a frame counted since",
         {{"C_0001.IIQ", "raw"}, {"C_0002.IIQ", "raw"}},
         "('A_0001.IIQ', 3, 2), ('A_0002.IIQ', 3, 0), ('C_0001.IIQ', 3, 0)",
         QStringLiteral(
             "2 of the 3 files counted in it are no longer there. Counting it anew removes them from "
             "the document and adds the file at “%1” not counted yet."),
         {QStringLiteral("C_0001.IIQ"), QStringLiteral("C_0002.IIQ")}},
        {"every counted file there, and another",
         {{"A_0001.IIQ", "raw"}, {"C_0001.IIQ", "raw"}},
         "('A_0001.IIQ', 3, 2)",
         {},
         {QStringLiteral("A_0001.IIQ"), QStringLiteral("C_0001.IIQ")}},
        {"nothing counted yet", {{"C_0001.IIQ", "raw"}}, nullptr, {}, {QStringLiteral("C_0001.IIQ")}},
        // A Test Folder Name set since: its files are still on the disk, left out.
        {"files left out by the test folder",
         {{"A_0001.IIQ", "raw"}, {"Test/A_0002.IIQ", "raw"}, {"Test/A_0003.IIQ", "raw"}},
         "('A_0001.IIQ', 3, 2), ('Test/A_0002.IIQ', 3, 0), ('Test/A_0003.IIQ', 3, 0)",
         QStringLiteral(
             "2 of the 3 files counted in it are in its test folder “Test”, which the index leaves "
             "out. Counting it anew removes them from the document; “%1” holds no file to add."),
         {QStringLiteral("A_0001.IIQ")},
         "Test"},
        {"a counted file deleted and one left out by the test folder",
         {{"A_0001.IIQ", "raw"}, {"Test/A_0003.IIQ", "raw"}},
         "('A_0001.IIQ', 3, 2), ('A_0002.IIQ', 3, 0), ('Test/A_0003.IIQ', 3, 0)",
         QStringLiteral(
             "1 of the 3 files counted in it is no longer there, and 1 is in its test folder "
             "“Test”, which the index leaves out. Counting it anew removes them from the document; "
             "“%1” holds no file to add."),
         {QStringLiteral("A_0001.IIQ")},
         "Test"},
    };
    // Includes id, so a cancelled run that deleted and reinserted rows would not compare equal.
    const auto rows = [](SessionWorker& worker) {
        const std::vector<QString> values = worker.dbQueue().read([](Database& db) {
            return db.fetchValues<QString>(
                QStringLiteral("SELECT id || '|' || path || '|' || fileSize || '|' || starRating FROM "
                               "captureFile ORDER BY path"));
        });
        return QStringList(values.begin(), values.end());
    };
    // Paths only, because ids change when the folder is counted anew.
    const auto paths = [](SessionWorker& worker) {
        const std::vector<QString> values = worker.dbQueue().read([](Database& db) {
            return db.fetchValues<QString>(QStringLiteral("SELECT path FROM captureFile ORDER BY path"));
        });
        return QStringList(values.begin(), values.end());
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir capture;
        for (const auto& [path, contents] : testCase.disk) {
            DocumentTesting::writeFile(capture.filePath(QString::fromLatin1(path)), QByteArray(contents));
        }
        SessionWorker worker(false);
        setCaptureFolder(worker, capture.path());
        // The test folder name is set directly in the settings row, ahead of the scan and the
        // index.
        if (testCase.testFolder) {
            worker.dbQueue().write([&](Database& db) {
                db.execute(QStringLiteral("UPDATE documentSettings SET testFolderName = ?"),
                           {QString::fromLatin1(testCase.testFolder)});
            });
        }
        // Read before: only an index that counts anew clears the flag.
        finish(worker.indexing().scanMetadata());
        // The flag is set here, so if it is still set after a cancelled run, that run cleared
        // nothing.
        ASSERT_TRUE(worker.metadataScanned());
        // A null `counted` means no rows, so there is nothing to remove and no question.
        if (testCase.counted) {
            worker.dbQueue().write([&](Database& db) {
                db.execute(QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating) VALUES ") +
                           QString::fromLatin1(testCase.counted));
            });
        }
        // Snapshot for comparison after each run that should change nothing.
        const QStringList before = rows(worker);
        QSignalSpy asked(&worker.indexing(), &DocumentIndexing::indexCaptureFolderQuestion);
        QSignalSpy warnings(&worker, &SessionWorker::operationWarning);
        finish(worker.indexing().indexCaptureFolder());
        EXPECT_EQ(warnings.count(), 0);
        // The first run asks at most once, and only when some counted file would be removed.
        ASSERT_EQ(asked.count(), testCase.question.isEmpty() ? 0 : 1);
        if (!testCase.question.isEmpty()) {
            // Cancel: every row as it was.
            EXPECT_EQ(rows(worker), before);
            EXPECT_TRUE(worker.metadataScanned());
            // The title uses only the folder's last name component, while the text uses the full
            // path with native separators.
            EXPECT_EQ(asked.front().at(0).toString(),
                      QStringLiteral("Count “%1” anew?").arg(QFileInfo(capture.path()).fileName()));
            EXPECT_EQ(asked.front().at(1).toString(),
                      testCase.question.arg(QDir::toNativeSeparators(capture.path())));
            // The consent carries the folder and the number of removals it agrees to. A later run
            // with it goes ahead only if it covers that folder and count.
            const auto consent = qvariant_cast<IndexConsent>(asked.front().at(2));
            EXPECT_EQ(consent.folder, QDir::toNativeSeparators(capture.path()));
            // Agreed to fewer removals, or in another folder: asked again.
            for (const IndexConsent& other : {IndexConsent{consent.folder, consent.removing - 1},
                                              IndexConsent{QStringLiteral("/x"), 100}}) {
                // Each consent that falls short asks again and changes nothing, which takes the
                // question count from 1 to 3.
                finish(worker.indexing().indexCaptureFolder(other));
                EXPECT_EQ(rows(worker), before);
            }
            ASSERT_EQ(asked.count(), 3);
            // Nothing changed between runs, so the third question offers the same consent as the
            // first.
            EXPECT_EQ(qvariant_cast<IndexConsent>(asked.at(2).at(2)), consent);
            // The user said "Count Anew".
            finish(worker.indexing().indexCaptureFolder(consent));
            // A matching consent proceeds without asking again.
            EXPECT_EQ(asked.count(), 3);
        }
        // Cases that ask nothing already applied the index on their first run.
        EXPECT_EQ(paths(worker), testCase.after);
    }
}

// A capture folder that is set but has become a loop of symbolic links is named, with
// what is wrong with it, instead of being taken for no capture folder; the rows stay.
TEST(IndexCaptureFolderTest, ACaptureFolderThatIsALoopOfLinksIsNamedWithTheReason) {
    // The capture folder is set and a row is seeded while the folder is real. The folder is then
    // replaced by a link to its own name.
    QTemporaryDir root;
    const QString capture = root.filePath(QStringLiteral("Capture"));
    ASSERT_TRUE(QDir().mkpath(capture));
    SessionWorker worker(false);
    setCaptureFolder(worker, capture);
    worker.dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag) "
                                  "VALUES ('earlier.IIQ', 1, 0, 0)"));
    });
    // The directory must go first, because symlink fails when the name is already taken.
    ASSERT_TRUE(QDir().rmdir(capture));
    // The relative target "Capture" resolves to the link itself, so any lookup through it loops.
    ASSERT_EQ(::symlink("Capture", QFile::encodeName(capture).constData()), 0);
    Platform::LogCapture log(QStringLiteral("Tessery"));
    QSignalSpy warnings(&worker, &SessionWorker::operationWarning);
    finish(worker.indexing().indexCaptureFolder());
    ASSERT_EQ(warnings.count(), 1);
    // The title says the whole index failed.
    EXPECT_EQ(warnings.front().at(0).toString(), QStringLiteral("The capture folder could not be indexed."));
    const QString reason = warnings.front().at(1).toString();
    // The reason names the folder and the loop, and it must not read as if no capture folder were
    // set.
    EXPECT_TRUE(reason.contains(capture)) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("Its path goes round in a circle of links.")))
        << reason.toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral("missing capture folder"))) << reason.toStdString();
    // The failed index leaves the earlier row in place.
    EXPECT_EQ(count(worker, QStringLiteral("captureFile")), 1);
    EXPECT_EQ(log.messages().filter(QStringLiteral("Error indexing capture folder: ")).size(), 1);
}

// A RAW file or shot folder whose name is not valid UTF-8 cannot be stored as a path
// that opens it again: it is left out of the index, and the user is shown its name as
// the file system gives it, so that the count on the card and in the document can be
// told apart.
TEST(IndexCaptureFolderTest, NamesThatAreNotUtf8AreListedToTheUser) {
    QTemporaryDir capture;
    ASSERT_TRUE(QDir().mkpath(capture.filePath(QStringLiteral("Hero"))));
    DocumentTesting::writeFile(capture.filePath(QStringLiteral("Hero/Hero_0001.IIQ")), "raw");
    const QByteArray base = QFile::encodeName(capture.path());
    // Two kinds of name: a file in Hero and a folder holding a file, each with a byte that is not
    // valid UTF-8 on its own. The mkdir runs on both passes, and its second call fails harmlessly
    // because the folder exists.
    for (const QByteArray& name : {base + "/Hero/Hero_\xff.IIQ", base + "/Caf\xe9/Caf_0001.IIQ"}) {
        ::mkdir((base + "/Caf\xe9").constData(), 0700);
        // Creates an empty file; the second name needs the folder made just above.
        FILE* file = std::fopen(name.constData(), "w");
        ASSERT_NE(file, nullptr) << name.toStdString();
        std::fclose(file);
    }
    SessionWorker worker(false);
    setCaptureFolder(worker, capture.path());
    QSignalSpy warnings(&worker, &SessionWorker::operationWarning);
    finish(worker.indexing().indexCaptureFolder());
    // Only Hero_0001 is indexed; both unreadable names are left out.
    EXPECT_EQ(count(worker, QStringLiteral("captureFile")), 1);
    // One warning lists both names.
    ASSERT_EQ(warnings.count(), 1);
    const QString message = warnings.front().at(0).toString();
    // The message shows the bad byte as the replacement character. For the folder it names the
    // folder itself, not the file inside.
    EXPECT_TRUE(message.contains(capture.filePath(QStringLiteral("Hero/Hero_\uFFFD.IIQ"))))
        << message.toStdString();
    EXPECT_TRUE(message.contains(capture.filePath(QStringLiteral("Caf\uFFFD")))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("not valid UTF-8"))) << message.toStdString();
}

// Seeds a shot, a capture file in it, a loose capture file, and an output linked to that loose
// file and to a matching pattern.
TEST(DeleteAllShotsTest, RemovesShotsFilesAndOutputsButKeepsSettingsAndPatterns) {
    SessionWorker worker(false);
    worker.dbQueue().write([](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (id, name, status) VALUES (1, 'One', 1)"));
        db.execute(QStringLiteral(
            "INSERT INTO captureFile (id, path, fileSize, starRating, colorTag, shotlistId) VALUES "
            "(1, 'One/1.IIQ', 1, 0, 0, 1), (2, 'loose.IIQ', 1, 0, 0, NULL)"));
        // The returned pattern's id is read through `*`, so it holds a value once stored.
        const auto pattern = Keelstone::MatchingPattern::create(
            QStringLiteral("JPEG"), QStringLiteral("{Filename}.jpg"), true, false, db);
        db.execute(
            QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) "
                           "VALUES ('loose.jpg', 1, 2, ?)"),
            {*pattern.id});
        // Makes sure a settings row exists, so that the count of 1 afterwards shows it was kept.
        Keelstone::DocumentSettings::fetchOrDefault(db).save(db);
    });
    Platform::LogCapture log(QStringLiteral("Tessery"));
    finish(worker.indexing().deleteAllShots());
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Deleting all shots in the shotlist.")));
    // Shots, capture files and outputs all go, while the pattern and the settings row stay.
    EXPECT_EQ(count(worker, QStringLiteral("shotlist")), 0);
    EXPECT_EQ(count(worker, QStringLiteral("captureFile")), 0);
    EXPECT_EQ(count(worker, QStringLiteral("outputFile")), 0);
    EXPECT_EQ(count(worker, QStringLiteral("matchingPattern")), 1);
    EXPECT_EQ(count(worker, QStringLiteral("documentSettings")), 1);
    // Working is lowered again once the deletion has finished.
    EXPECT_FALSE(worker.window().working());
}

} // namespace
