/*
 * Tests how a SessionWorker imports shot names from a text file, and how it adds and deletes
 * single shots. Import files are written into a temporary folder. Each test compares the stored
 * names, in id order, with the log lines the import writes. The import cases cover line ends,
 * encodings, blanks, duplicates, empty and refused files, and failures of reading, choosing and
 * writing. The rest cover naming a new shot and where the selection lands after a delete.
 */
#include "app/document/tests/DocumentFixtures.h"
#include "app/document/worker/SessionWorker.h"
#include "platform/log/LogCapture.h"
#include "platform/sql/Record.h"
#include "session_core/database/DocumentSettings.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using DocumentTesting::finish;
using Platform::Sql::Database;

// Names of all shots in id order, which is insertion order, so an import can be compared with its
// file line by line.
QStringList shotNames(SessionWorker& worker) {
    return worker.dbQueue().read([](Database& db) {
        QStringList names;
        for (const auto& shot : Keelstone::Shot::all().order(QStringLiteral("id")).fetchAll(db)) {
            names << shot.name;
        }
        return names;
    });
}

// Inserts a shot with status 0 and returns its id. Without a nickname it binds a null database
// value rather than an empty string.
std::int64_t addShotNamed(SessionWorker& worker, const QString& name,
                          const std::optional<QString>& nickname = {}) {
    return worker.dbQueue().write([&](Database& db) {
        db.execute(
            QStringLiteral("INSERT INTO shotlist (name, nickname, status) VALUES (?, ?, 0)"),
            {name, nickname ? Platform::Sql::DatabaseValue(*nickname) : Platform::Sql::DatabaseValue()});
        return db.lastInsertedRowID();
    });
}

// Each test gets its own temporary folder for list files and its own worker.
class ShotEditingTest : public ::testing::Test {
protected:
    // Writes the bytes under name inside the fixture's folder and returns the full path, ready to
    // turn into a file URL.
    QString writeList(const QString& name, const QByteArray& bytes) {
        const QString path = m_folder.filePath(name);
        DocumentTesting::writeFile(path, bytes);
        return path;
    }

    QTemporaryDir m_folder;
    SessionWorker m_worker{false};
};

TEST_F(ShotEditingTest, ImportsOfEveryLineEndAndEncodingGiveTheSameShots) {
    // Blanks after a name stay part of it.
    const QStringList names{QStringLiteral("Hero"), QStringLiteral("Fl\u00FCgel  "),
                            QStringLiteral("Detail, left")};
    // Every name is followed by the separator, so each file also ends with a line break after its
    // last name.
    const auto text = [&](const QString& separator) { return names.join(separator) + separator; };
    // The encoder puts a byte-order mark ahead of the little-endian UTF-16 text.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // Six files with the same three names: LF, CRLF, CR and line-separator endings in UTF-8,
    // UTF-16 with a mark, and Latin-1. In Latin-1 the u-umlaut is the single byte 0xFC, which is
    // not valid UTF-8, so that file must be read as something other than UTF-8 to give equal
    // names.
    const std::pair<QString, QByteArray> files[] = {
        {QStringLiteral("lf.txt"), text(QStringLiteral("\n")).toUtf8()},
        {QStringLiteral("crlf.txt"), text(QStringLiteral("\r\n")).toUtf8()},
        {QStringLiteral("cr.txt"), text(QStringLiteral("\r")).toUtf8()},
        {QStringLiteral("ls.txt"), text(QStringLiteral("\u2028")).toUtf8()},
        {QStringLiteral("utf16.txt"), QByteArray(utf16.encode(text(QStringLiteral("\r\n"))))},
        {QStringLiteral("latin1.txt"), text(QStringLiteral("\n")).toLatin1()},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name.toStdString());
        // A new worker per file keeps each import's shots apart from the others.
        SessionWorker worker(false);
        Platform::LogCapture log(QStringLiteral("Tessery"));
        finish(worker.shotlist().importShots(QUrl::fromLocalFile(writeList(name, bytes))));
        // The comma in the third name does not split it, and the two trailing blanks on the second
        // stay.
        EXPECT_EQ(shotNames(worker), names);
        EXPECT_TRUE(log.messages().contains(QStringLiteral("Imported 3 shots from text file.")));
        // The file path appears in the log only as a private argument.
        EXPECT_TRUE(log.messages().contains(QStringLiteral("Importing shots from file: <private>")));
    }
}

TEST_F(ShotEditingTest, DuplicatesAreSkippedButCounted) {
    addShotNamed(m_worker, QStringLiteral("Existing"));
    Platform::LogCapture log(QStringLiteral("Tessery"));
    finish(m_worker.shotlist().importShots(
        QUrl::fromLocalFile(writeList(QStringLiteral("list.txt"), "Wide\nExisting\nWide\nClose\n"))));
    // Only new names are stored, each once, in file order after the existing shot.
    EXPECT_EQ(shotNames(m_worker),
              (QStringList{QStringLiteral("Existing"), QStringLiteral("Wide"), QStringLiteral("Close")}));
    // The log counts all four lines read, not the two shots inserted.
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Imported 4 shots from text file.")));
}

TEST_F(ShotEditingTest, EmptyFilesImportNothing) {
    // An empty file and a file of nothing but line breaks both give zero shots; empty lines never
    // become names.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\n\r\n\n")}) {
        Platform::LogCapture log(QStringLiteral("Tessery"));
        finish(m_worker.shotlist().importShots(
            QUrl::fromLocalFile(writeList(QStringLiteral("empty.txt"), bytes))));
        EXPECT_TRUE(log.messages().contains(QStringLiteral("Imported 0 shots from text file.")));
    }
    EXPECT_TRUE(shotNames(m_worker).isEmpty());
}

TEST_F(ShotEditingTest, BinaryMissingAndCancelledImportsSayWhyAndInsertNothing) {
    Platform::LogCapture log(QStringLiteral("Tessery"));
    finish(m_worker.shotlist().importShots(QUrl::fromLocalFile(
        writeList(QStringLiteral("image.raw"), QByteArray("Name\n\0\0\x01\x02\x03", 10)))));
    // A path with no file behind it.
    finish(m_worker.shotlist().importShots(
        QUrl::fromLocalFile(m_folder.filePath(QStringLiteral("missing.txt")))));
    // An import handed an error instead of a URL, the chooser's failure case.
    finish(m_worker.shotlist().importShots(
        std::make_exception_ptr(Platform::Error(QStringLiteral("The choice was cancelled.")))));
    // A write that fails leaves none of the file's names.
    m_worker.dbQueue().write([](Database& db) {
        // The trigger aborts every insert into shotlist, so the last import fails while writing.
        db.execute(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON shotlist BEGIN SELECT "
                                  "RAISE(ABORT, 'refused'); END"));
    });
    finish(m_worker.shotlist().importShots(
        QUrl::fromLocalFile(writeList(QStringLiteral("list.txt"), "Wide\nClose\n"))));
    // None of the four imports stored anything.
    EXPECT_TRUE(shotNames(m_worker).isEmpty());
    // Each failure is logged, its reason a private argument: a failed read gives its
    // reason alone, as a failed write does; only the chooser's error says what failed.
    QStringList failures;
    for (const Platform::LogEntry& entry : log.entries()) {
        if (entry.level == Platform::LogLevel::Error) {
            failures << entry.message;
        }
    }
    // The four errors come in call order: binary file, missing file, chooser, refused write.
    EXPECT_EQ(failures, (QStringList{QStringLiteral("<private>"), QStringLiteral("<private>"),
                                     QStringLiteral("Error importing shots from file: <private>"),
                                     QStringLiteral("<private>")}));
    // No failed import logs an Imported count.
    EXPECT_FALSE(log.messages().filter(QStringLiteral("Imported")).size());
}

class ShotImportReliability : public ShotEditingTest {};

// Blanks and tabs at either end of a line stay in the shot's name, so the shot finds
// the folder of that name; a line of blanks is a shot, an empty line none. A file that
// is refused imports nothing at all, not even its good lines.
TEST_F(ShotImportReliability, NamesKeepTheirBlanksAndFindTheirFoldersAndARefusedFileImportsNothing) {
    Platform::LogCapture log(QStringLiteral("Tessery"));
    // Six lines: "Dup " and "Dup" differ only by a trailing blank. Then come an empty line, a lone
    // tab, two UTF-8 non-breaking spaces ending in CRLF, and a name with blanks on both sides.
    finish(m_worker.shotlist().importShots(QUrl::fromLocalFile(
        writeList(QStringLiteral("list.txt"), "Dup \nDup\n\n\t\n\xC2\xA0\xC2\xA0\r\n  Leading space \r\n"))));
    const QString leading = QStringLiteral("  Leading space ");
    EXPECT_EQ(shotNames(m_worker),
              (QStringList{QStringLiteral("Dup "), QStringLiteral("Dup"), QStringLiteral("\t"),
                           QStringLiteral("\u00A0\u00A0"), leading}));
    // Only the empty line is dropped and left uncounted, so five of the six lines are stored and
    // reported.
    EXPECT_TRUE(log.messages().contains(QStringLiteral("Imported 5 shots from text file.")));

    QTemporaryDir capture;
    // Both the folder and the raw file are named with the untrimmed name, blanks included.
    ASSERT_TRUE(QDir(capture.path()).mkpath(leading));
    DocumentTesting::writeFile(
        capture.filePath(leading + QStringLiteral("/") + leading + QStringLiteral("_0001.IIQ")), "raw");
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(capture.path()), m_worker.baseURL(),
                                           m_worker.dbQueue());
    finish(m_worker.indexing().indexCaptureFolder());
    // The one capture file joins to the shot whose stored name keeps its blanks, so the folder was
    // matched to the name exactly as stored.
    EXPECT_EQ(m_worker.dbQueue().read([](Database& db) {
        return db.fetchValue<QString>(QStringLiteral(
            "SELECT shotlist.name FROM captureFile JOIN shotlist ON shotlist.id = captureFile.shotlistId"));
    }),
              leading);

    // The second line here is 256 bytes long, and the next file has a BEL control byte. Both files
    // are refused whole, so their good first line, Wide, is never stored.
    finish(m_worker.shotlist().importShots(
        QUrl::fromLocalFile(writeList(QStringLiteral("long.txt"), "Wide\n" + QByteArray(256, 'x') + "\n"))));
    finish(m_worker.shotlist().importShots(
        QUrl::fromLocalFile(writeList(QStringLiteral("bell.txt"), "Wide\nDetail\x07\n"))));
    EXPECT_FALSE(shotNames(m_worker).contains(QStringLiteral("Wide")));
}

TEST_F(ShotEditingTest, ANewShotTakesAUniqueNameAndIsSelected) {
    // Two adds in a row: the second finds New Shot taken and gets the numbered name.
    finish(m_worker.shotlist().addShot());
    finish(m_worker.shotlist().addShot());
    EXPECT_EQ(shotNames(m_worker), (QStringList{QStringLiteral("New Shot"), QStringLiteral("New Shot 2")}));
    const auto lastID = m_worker.dbQueue().read([](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT max(id) FROM shotlist"));
    });
    // The new shot becomes the selection; after two adds that is the row with the highest id.
    EXPECT_EQ(m_worker.window().navigation(), ContentViewSelection::shot(*lastID));
}

TEST_F(ShotEditingTest, DeletingTheSelectedShotSelectsThePreviousOne) {
    const std::int64_t first = addShotNamed(m_worker, QStringLiteral("B"));
    const std::int64_t second = addShotNamed(m_worker, QStringLiteral("A"), QStringLiteral("z-last"));
    const std::int64_t third = addShotNamed(m_worker, QStringLiteral("C"));
    // List order: B, C (no nickname, by name), then A (nickname).
    m_worker.window().setNavigation(ContentViewSelection::shot(third));
    // C is selected and deleted, and the shot before it in list order, B, becomes the selection.
    finish(m_worker.shotlist().deleteShot(third));
    EXPECT_EQ(m_worker.window().navigation(), ContentViewSelection::shot(first));

    m_worker.window().setNavigation(ContentViewSelection::shot(first));
    // B is now first with nothing before it, so the selection moves to the next one, A.
    finish(m_worker.shotlist().deleteShot(first));
    EXPECT_EQ(m_worker.window().navigation(), ContentViewSelection::shot(second));

    m_worker.window().setNavigation(ContentViewSelection::shot(second));
    // Deleting the only remaining shot sends the selection to the overview section.
    finish(m_worker.shotlist().deleteShot(second));
    EXPECT_EQ(m_worker.window().navigation(),
              ContentViewSelection::section(ContentViewSelection::Kind::overview));
    EXPECT_TRUE(shotNames(m_worker).isEmpty());
}

TEST_F(ShotEditingTest, DeletingAnotherShotKeepsTheSelectionAndCascades) {
    const std::int64_t kept = addShotNamed(m_worker, QStringLiteral("Kept"));
    const std::int64_t gone = addShotNamed(m_worker, QStringLiteral("Gone"));
    // A capture file tied to the shot that will be deleted, so the cascade can be checked.
    m_worker.dbQueue().write([&](Database& db) {
        db.execute(
            QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId) "
                           "VALUES ('Gone/1.IIQ', 1, 0, 0, ?)"),
            {gone});
    });
    // Deleting a shot other than the selected one keeps both a shot selection and a section
    // selection. On the second pass the shot is already gone, and the call still leaves the
    // selection alone.
    for (const ContentViewSelection& selection :
         {ContentViewSelection::shot(kept),
          ContentViewSelection::section(ContentViewSelection::Kind::allCaptureFiles)}) {
        m_worker.window().setNavigation(selection);
        finish(m_worker.shotlist().deleteShot(gone));
        EXPECT_EQ(m_worker.window().navigation(), selection);
    }
    EXPECT_EQ(shotNames(m_worker), QStringList{QStringLiteral("Kept")});
    // The capture file went with its shot: no capture rows remain.
    EXPECT_EQ(
        m_worker.dbQueue().read([](Database& db) { return Keelstone::CaptureFile::all().fetchCount(db); }),
        0);
}

} // namespace
