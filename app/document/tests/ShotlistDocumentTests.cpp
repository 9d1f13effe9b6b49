/*
 * Tests ShotlistDocument through a shared controller. A document works on a SQLite working copy in
 * WorkingCopy::folder(); saveAs and save write the user's file; openDocument copies a saved file
 * into a working copy named after the identifier in the file's extended attribute. The count and
 * addShot helpers go through the worker's dbQueue, and sqliteCli and readFile inspect the saved
 * file from outside the app. The tests cover what a saved file holds, how working copies are named
 * and removed, failed saves and opens that must leave files untouched, and a save taken while a
 * write is still open.
 */
#include "app/document/ShotlistDocument.h"
#include "app/document/ShotlistDocumentError.h"
#include "app/document/ShotlistFile.h"
#include "app/document/WorkingCopy.h"
#include "app/document/tests/DocumentFixtures.h"
#include "foundation/extensions/ExtendedAttributes.h"
#include "platform/documents/DocumentError.h"
#include "platform/documents/tests/PermissionsBind.h"
#include "platform/log/LogCapture.h"
#include "session_core/database/DocumentSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <future>
#include <gtest/gtest.h>

namespace {

using namespace Tessery;
using namespace DocumentTesting;
using Platform::Sql::Database;

// Runs count(*) on the given table as a read on the worker's queue. A query that yields no value
// comes back as -1, so it is never mistaken for zero rows.
std::int64_t count(ShotlistDocument& document, const QString& table) {
    return document.worker()->dbQueue().read([&](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT count(*) FROM ") + table).value_or(-1);
    });
}

// Inserts one shot with status 0 as a write on the worker's queue; a later test relies on this
// marking the document as edited.
void addShot(ShotlistDocument& document, const QString& name) {
    document.worker()->dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, 0)"), {name});
    });
}

// Lists only the files in the working copy folder; tests compare the list before and after to see
// that nothing was left behind.
QStringList workingCopies() {
    return QDir(WorkingCopy::folder()).entryList(QDir::Files);
}

// controller is declared after folder, so it is destroyed before the temporary folder holding the
// saved files is removed.
class ShotlistDocumentTest : public ::testing::Test {
protected:
    QString path(const QString& name) const { return folder.filePath(name); }

    // A saved document holding one shot, closed again.
    QString savedDocument(const QString& name) {
        auto* document = newSeededDocument(*controller);
        addShot(shotlist(document), QStringLiteral("Shot 1"));
        controller->saveAs(*document, path(name));
        // Discarding right after saveAs means the caller opens the file fresh, with no document
        // for it still open.
        controller->discard(*document);
        return path(name);
    }

    QTemporaryDir folder;
    SharedController controller;
};

TEST_F(ShotlistDocumentTest, ANewDocumentWorksOnAWorkingFile) {
    auto* document = newSeededDocument(*controller);
    EXPECT_TRUE(shotlist(document).isNewDocument());
    // The path must start with the folder plus a slash, so a sibling folder whose name merely
    // begins the same way does not pass.
    EXPECT_TRUE(
        shotlist(document).worker()->dbQueue().path().startsWith(WorkingCopy::folder() + QLatin1Char('/')));
    EXPECT_EQ(document->fileType(), QStringLiteral("photo.vantmere.tessery.shotlist"));
    EXPECT_EQ(ShotlistDocument::readableContentTypes(),
              QStringList{QStringLiteral("photo.vantmere.tessery.shotlist")});
    EXPECT_EQ(ShotlistDocument::writableContentTypes(),
              QStringList{QStringLiteral("photo.vantmere.tessery.shotlist")});
}

TEST_F(ShotlistDocumentTest, SaveCloseAndReopenKeepsEverything) {
    auto* document = newSeededDocument(*controller);
    auto& made = shotlist(document);
    addShot(made, QStringLiteral("Shot 1"));
    addShot(made, QStringLiteral("Shot 2"));
    // Changing a document setting as well means the saved file must carry more than the shotlist
    // table.
    made.worker()->dbQueue().write([](Database& db) {
        Keelstone::DocumentSettings settings = Keelstone::DocumentSettings::fetchOrDefault(db);
        settings.testFolderName = QStringLiteral("Tests");
        settings.save(db);
    });
    const QString file = path(QStringLiteral("Session.shotlist"));
    controller->saveAs(*document, file);
    controller->discard(*document);

    // The sqlite command line checks the saved file from outside the app: it must pass
    // integrity_check and hold every listed table and the view.
    EXPECT_EQ(sqliteCli(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    const QString schema = sqliteCli(file, QStringLiteral(".schema"));
    for (const char* table :
         {"CREATE TABLE shotlist", "CREATE TABLE captureFile", "CREATE TABLE outputFile",
          "CREATE TABLE matchingPattern", "CREATE TABLE documentSettings", "CREATE VIEW shotlistCounts"}) {
        EXPECT_TRUE(schema.contains(QLatin1String(table))) << table;
    }
    EXPECT_FALSE(schema.contains(QLatin1String("shotURL"))) << "the temporary table stays out of the file";
    EXPECT_EQ(sqliteCli(file, QStringLiteral("SELECT identifier FROM grdb_migrations ORDER BY identifier;")),
              QStringLiteral("v1\nv2\nv3\nv4\nv5\nv6\nv7"));
    const QString stored = sqliteCli(file, QStringLiteral("SELECT hex(documentID) FROM documentSettings;"));
    // The attribute is canonical UUID text: 36 characters, uppercase. With its four hyphens
    // removed it must equal the hex of documentID stored in the file, so both places name the same
    // identifier.
    const QString attribute = getfattr(file, ShotlistFile::identifierAttribute);
    ASSERT_EQ(attribute.size(), 36);
    EXPECT_EQ(attribute, attribute.toUpper());
    EXPECT_EQ(QString(attribute).remove(QLatin1Char('-')), stored);

    auto* reopened = controller->openDocument(file);
    auto& opened = shotlist(reopened);
    EXPECT_FALSE(opened.isNewDocument());
    EXPECT_EQ(count(opened, QStringLiteral("shotlist")), 2);
    // The reopened worker's uuid must equal the parsed attribute, and its working copy's file name
    // must start with the attribute text.
    EXPECT_EQ(opened.worker()->uuid(), *ShotlistFile::parseCanonicalText(attribute));
    EXPECT_EQ(opened.worker()->dbQueue().read([](Database& db) {
        return Keelstone::DocumentSettings::fetchOrDefault(db).testFolderName;
    }),
              QStringLiteral("Tests"));
    EXPECT_TRUE(opened.worker()->dbQueue().path().startsWith(WorkingCopy::folder()));
    EXPECT_TRUE(QFileInfo(opened.worker()->dbQueue().path()).fileName().startsWith(attribute));
    // Lets queued main-thread work run first, so an edit mark raised while opening would show in
    // isEdited.
    drainMainThread();
    EXPECT_FALSE(reopened->isEdited()) << "opening changes nothing";
}

TEST_F(ShotlistDocumentTest, TheFoldersOfADocumentSurviveSavingAndReopening) {
    const QString session = path(QStringLiteral("Session"));
    ASSERT_TRUE(QDir().mkpath(session + QStringLiteral("/Capture")));
    ASSERT_TRUE(QDir().mkpath(session + QStringLiteral("/Output")));
    auto* document = newSeededDocument(*controller);
    auto& queue = shotlist(document).worker()->dbQueue();
    using Keelstone::DocumentSettings;
    // Both folders lie inside the session folder that also holds the saved file.
    DocumentSettings::setFolder(&DocumentSettings::captureFolder,
                                QUrl::fromLocalFile(session + QStringLiteral("/Capture")), std::nullopt,
                                queue);
    DocumentSettings::setFolder(&DocumentSettings::outputFolder,
                                QUrl::fromLocalFile(session + QStringLiteral("/Output")), std::nullopt,
                                queue);
    const QString file = session + QStringLiteral("/Session.shotlist");
    controller->saveAs(*document, file);
    controller->discard(*document);

    auto* reopened = controller->openDocument(file);
    // find looks up the settings for the session folder the file was saved in. Both folders must
    // come back and resolve to the same absolute paths.
    const auto settings = shotlist(reopened).worker()->dbQueue().read(
        [&](Database& db) { return DocumentSettings::find(db, QUrl::fromLocalFile(session)); });
    ASSERT_TRUE(settings.captureFolder);
    ASSERT_TRUE(settings.outputFolder);
    EXPECT_EQ(QDir(settings.captureFolder->toLocalFile()).absolutePath(),
              session + QStringLiteral("/Capture"));
    EXPECT_EQ(QDir(settings.outputFolder->toLocalFile()).absolutePath(), session + QStringLiteral("/Output"));
}

TEST_F(ShotlistDocumentTest, WorkingCopiesAreMadeInAPrivateFolderAndGoWithTheirDocument) {
    const QString file = savedDocument(QStringLiteral("a.shotlist"));
    auto* document = controller->openDocument(file);
    const QString copy = shotlist(document).worker()->dbQueue().path();
    EXPECT_TRUE(QFileInfo::exists(copy));
    // 0x0077 covers the group and others bits of Qt's permission flags, so the folder must grant
    // nothing to anyone but its owner.
    EXPECT_EQ(QFileInfo(WorkingCopy::folder()).permissions() & 0x0077, 0) << "only the user may enter";
    controller->discard(*document);
    // Queued main-thread work runs before the copy is checked to be gone.
    drainMainThread();
    EXPECT_FALSE(QFileInfo::exists(copy));
}

TEST_F(ShotlistDocumentTest, AFileWithoutTheAttributeOpensUnderANewName) {
    const QString file = savedDocument(QStringLiteral("plain.shotlist"));
    // Without the attribute the file still opens with its one shot. Its working copy gets a fresh
    // UUID name that differs from the worker's uuid, and the log records the fallback.
    TessExtensions::removeExtendedAttribute(file, ShotlistFile::identifierAttribute);
    const Platform::LogCapture log(QStringLiteral("Tessery"));
    auto* document = controller->openDocument(file);
    EXPECT_TRUE(log.messages().contains(QStringLiteral(
        "Failed to read shotlist ID from extended attribute, creating new temporary filename")));
    EXPECT_EQ(count(shotlist(document), QStringLiteral("shotlist")), 1);
    const QString name = QFileInfo(shotlist(document).worker()->dbQueue().path()).fileName();
    EXPECT_TRUE(ShotlistFile::parseCanonicalText(name.left(36)));
    EXPECT_NE(QUuid::fromString(name.left(36)), shotlist(document).worker()->uuid());
}

TEST_F(ShotlistDocumentTest, AnAttributeThatIsNoIdentifierNeverReachesAPath) {
    const QString file = savedDocument(QStringLiteral("odd.shotlist"));
    // An attribute holding a relative path instead of a UUID must not reach the working copy's
    // name. The copy must sit directly in the working copy folder and be named after a parseable
    // UUID.
    TessExtensions::setExtendedAttribute(file, QStringLiteral("../../escaped"),
                                         ShotlistFile::identifierAttribute);
    auto* document = controller->openDocument(file);
    const QFileInfo copy(shotlist(document).worker()->dbQueue().path());
    EXPECT_EQ(copy.absolutePath(), WorkingCopy::folder());
    EXPECT_TRUE(ShotlistFile::parseCanonicalText(copy.fileName().left(36)));
    // absolutePath of folder/../../escaped is folder/../.., so the check looks there for a name
    // beginning with the attribute text.
    EXPECT_FALSE(
        QFileInfo::exists(QFileInfo(WorkingCopy::folder() + QStringLiteral("/../../escaped")).absolutePath() +
                          QStringLiteral("/escaped-")));
}

TEST_F(ShotlistDocumentTest, ACopiedDocumentOpensBesideItsOriginalOnACopyOfItsOwn) {
    const QString original = savedDocument(QStringLiteral("original.shotlist"));
    const QString copied = path(QStringLiteral("copied.shotlist"));
    ASSERT_TRUE(QFile::copy(original, copied));
    // A copy made by a file manager keeps the attribute.
    TessExtensions::setExtendedAttribute(copied, getfattr(original, ShotlistFile::identifierAttribute),
                                         ShotlistFile::identifierAttribute);

    auto* first = controller->openDocument(original);
    auto* second = controller->openDocument(copied);
    // The two opens must give distinct documents whose working copy paths differ but share their
    // first 36 characters, the identifier.
    ASSERT_NE(first, second);
    EXPECT_EQ(controller->documents().size(), 2u);
    const QString firstCopy = shotlist(first).worker()->dbQueue().path();
    const QString secondCopy = shotlist(second).worker()->dbQueue().path();
    EXPECT_NE(firstCopy, secondCopy);
    EXPECT_EQ(QFileInfo(firstCopy).fileName().left(36), QFileInfo(secondCopy).fileName().left(36));

    // A shot added to the copy shows only in the copy's working file, and save writes only the
    // copied file; the original keeps one shot.
    addShot(shotlist(second), QStringLiteral("Only in the copy"));
    EXPECT_EQ(count(shotlist(first), QStringLiteral("shotlist")), 1);
    EXPECT_EQ(count(shotlist(second), QStringLiteral("shotlist")), 2);
    controller->save(*second);
    EXPECT_EQ(sqliteCli(original, QStringLiteral("SELECT count(*) FROM shotlist;")), QStringLiteral("1"));
    EXPECT_EQ(sqliteCli(copied, QStringLiteral("SELECT count(*) FROM shotlist;")), QStringLiteral("2"));
    EXPECT_EQ(controller->openDocument(original), first) << "the same file is not opened twice";
}

TEST_F(ShotlistDocumentTest, AFailedSaveInAReadOnlyFolderKeepsThePreviousFile) {
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    auto* document = newSeededDocument(*controller);
    addShot(shotlist(document), QStringLiteral("Kept"));
    const QString file = locked + QStringLiteral("/doc.shotlist");
    // The first save succeeds while the folder is still writable; before keeps its bytes for the
    // later comparison.
    controller->saveAs(*document, file);
    const QByteArray before = readFile(file);
    addShot(shotlist(document), QStringLiteral("Not saved"));
    drainMainThread();
    // With owner read and execute only, the folder can be listed and entered, but no file can be
    // created, renamed or removed in it.
    ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner));
    {
        const Testing::PermissionsBind permissionsBind;
        EXPECT_THROW(controller->save(*document), Platform::DocumentError);
    }
    // Write permission is given back so the temporary folder can be removed. The file must match
    // before byte for byte and still be a sound database.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(sqliteCli(file, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    EXPECT_EQ(sqliteCli(file, QStringLiteral("SELECT name FROM shotlist;")), QStringLiteral("Kept"));
    // Hidden files are listed too, so any file left beside doc.shotlist by the failed save would
    // show.
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("doc.shotlist")});
    // The document stays edited because its last change never reached the file.
    EXPECT_TRUE(document->isEdited());
}

TEST_F(ShotlistDocumentTest, SavingWhereFilesKeepNoAttributesStillSucceeds) {
    // Needs a mounted file system that keeps no extended attributes; where none can be mounted,
    // the test is skipped rather than failed.
    FolderWithoutAttributes plain;
    if (!plain.isValid()) {
        GTEST_SKIP() << "no file system without extended attributes can be mounted here";
    }
    auto* document = newSeededDocument(*controller);
    addShot(shotlist(document), QStringLiteral("Shot"));
    const Platform::LogCapture log(QStringLiteral("Tessery"));
    const QString file = plain.filePath(QStringLiteral("doc.shotlist"));
    controller->saveAs(*document, file);
    EXPECT_EQ(sqliteCli(file, QStringLiteral("SELECT name FROM shotlist;")), QStringLiteral("Shot"));
    // The missing attribute is logged exactly once, and the save still counts: the file holds the
    // shot and the document is no longer edited.
    EXPECT_TRUE(log.messages().filter(QStringLiteral("keeps no extended attributes")).size() == 1);
    EXPECT_FALSE(document->isEdited());
}

TEST_F(ShotlistDocumentTest, SavingTouchesNeitherTheWorkersDatabaseNorItsEditMarks) {
    auto* document = newSeededDocument(*controller);
    addShot(shotlist(document), QStringLiteral("Shot"));
    drainMainThread();
    EXPECT_TRUE(document->isEdited());
    // Reads the settings from the worker's database so they can be compared across the save.
    const auto settings = [&] {
        return shotlist(document).worker()->dbQueue().read(
            [](Database& db) { return Keelstone::DocumentSettings::fetchOrDefault(db); });
    };
    const auto before = settings();
    controller->saveAs(*document, path(QStringLiteral("doc.shotlist")));
    drainMainThread();
    EXPECT_FALSE(document->isEdited()) << "the snapshot and destination connections mark nothing";
    EXPECT_EQ(settings(), before);
}

TEST_F(ShotlistDocumentTest, WhatIsNoShotlistFailsClearlyAndStaysUntouched) {
    const QString saved = savedDocument(QStringLiteral("whole.shotlist"));
    const QByteArray whole = readFile(saved);
    // The cases are a text file, an empty file, half of a real document, and its first 100 bytes,
    // the size of a SQLite file header.
    struct Case {
        const char* name;
        QByteArray contents;
    };
    const std::vector<Case> cases{
        {"text.shotlist", "Shot 1\nShot 2\n"},
        {"empty.shotlist", {}},
        {"truncated.shotlist", whole.left(whole.size() / 2)},
        {"header.shotlist", whole.left(100)},
    };
    for (const Case& item : cases) {
        const QString file = path(QString::fromUtf8(item.name));
        writeFile(file, item.contents);
    }
    // foreign is a valid SQLite database with an unrelated table, so the refusal must rest on the
    // content, not only on a failed open.
    const QString foreign = path(QStringLiteral("foreign.shotlist"));
    sqliteCli(foreign, QStringLiteral("CREATE TABLE photos (id INTEGER PRIMARY KEY, name TEXT);"
                                      "INSERT INTO photos (name) VALUES ('a');"));
    const QByteArray foreignBefore = readFile(foreign);

    const QStringList before = workingCopies();
    for (const Case& item : cases) {
        const QString file = path(QString::fromUtf8(item.name));
        try {
            // Every case must throw notAShotlist with one fixed description, and the file's bytes
            // must be unchanged after the attempt.
            controller->openDocument(file);
            ADD_FAILURE() << "opened " << item.name;
        } catch (const ShotlistDocumentError& error) {
            EXPECT_EQ(error.kind(), ShotlistDocumentError::Kind::notAShotlist) << item.name;
            EXPECT_EQ(error.description(), QStringLiteral("The file is not a shotlist document."));
        }
        EXPECT_EQ(readFile(file), item.contents) << item.name;
    }
    // The foreign database is checked only for the error type, but its bytes must also stay the
    // same.
    EXPECT_THROW(controller->openDocument(foreign), ShotlistDocumentError);
    EXPECT_EQ(readFile(foreign), foreignBefore);
    // No failed open may register a document or leave a working copy behind.
    EXPECT_TRUE(controller->documents().empty());
    EXPECT_EQ(workingCopies(), before) << "failed opens leave no working copy behind";
}

TEST_F(ShotlistDocumentTest, AnOldDocumentKeepsItsFoldersWhenOpened) {
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Capture"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Output"))));
    const QString file = path(QStringLiteral("old.shotlist"));
    // Writes an old document whose folder settings point at the Capture and Output folders beside
    // it.
    writeVersion3Document(file, path(QStringLiteral("Capture")), path(QStringLiteral("Output")));
    auto* document = controller->openDocument(file);
    // Settings are looked up for the temporary folder that holds the old file.
    const auto settings = shotlist(document).worker()->dbQueue().read([&](Database& db) {
        return Keelstone::DocumentSettings::find(db, QUrl::fromLocalFile(folder.path()));
    });
    ASSERT_TRUE(settings.captureFolder);
    ASSERT_TRUE(settings.outputFolder);
    EXPECT_EQ(QDir(settings.captureFolder->toLocalFile()).absolutePath(), path(QStringLiteral("Capture")));
    EXPECT_EQ(QDir(settings.outputFolder->toLocalFile()).absolutePath(), path(QStringLiteral("Output")));
    EXPECT_EQ(count(shotlist(document), QStringLiteral("shotlist")), 1);
    // The file's migration table still has three rows, so the newer migrations were applied to the
    // working copy only.
    EXPECT_EQ(sqliteCli(file, QStringLiteral("SELECT count(*) FROM grdb_migrations;")), QStringLiteral("3"))
        << "the user's file changes only when saved";
}

} // namespace

// The working file is in WAL mode; the saved file is one file in rollback-journal mode,
// whether the document was new or opened, and Save takes the last commit without
// waiting for a write that is still open.
TEST_F(ShotlistDocumentTest, SavingTakesTheLastCommitAtOnceIntoOneSelfContainedFile) {
    const QString opened = savedDocument(QStringLiteral("opened.shotlist"));
    // Runs once for a new document and once for one opened from an earlier save that already holds
    // Shot 1.
    for (const bool isNew : {true, false}) {
        SCOPED_TRACE(isNew ? "new" : "opened");
        auto* document = isNew ? newSeededDocument(*controller) : controller->openDocument(opened);
        auto& made = shotlist(document);
        addShot(made, QStringLiteral("Committed"));
        // The working database must be in WAL mode, the mode the saved file must not be left in.
        EXPECT_EQ(made.worker()->dbQueue().readSnapshot([](Database& db) {
            return db.fetchValue<QString>(QStringLiteral("PRAGMA journal_mode"));
        }),
                  QStringLiteral("wal"));
        // writing signals that the background write has inserted its row inside a transaction not
        // yet committed; release keeps that transaction open until saveAs returns.
        std::promise<void> writing;
        std::promise<void> release;
        auto write = std::async(std::launch::async, [&] {
            made.worker()->dbQueue().write([&](Database& db) {
                db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES ('Not yet', 0)"));
                writing.set_value();
                release.get_future().wait();
            });
        });
        // saveAs runs while that write is open. release is set only after saveAs returns, so a
        // save that waited for the write would never end.
        writing.get_future().wait();
        const QString file = path(isNew ? QStringLiteral("new.shotlist") : QStringLiteral("again.shotlist"));
        controller->saveAs(*document, file);
        release.set_value();
        write.get();

        // Names in id order: the committed shot follows whatever the opened file already held, and
        // the uncommitted "Not yet" is absent.
        EXPECT_EQ(sqliteCli(file, QStringLiteral("SELECT group_concat(name, ',') FROM (SELECT name FROM "
                                                 "shotlist ORDER BY id);")),
                  isNew ? QStringLiteral("Committed") : QStringLiteral("Shot 1,Committed"));
        QFile saved(file);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        // In a SQLite header, bytes 18 and 19 are the file format write and read versions: 1 means
        // rollback journal, 2 means WAL.
        const QByteArray header = saved.read(20);
        EXPECT_EQ(header.at(18), 1) << "the header's write version says rollback journal";
        EXPECT_EQ(header.at(19), 1) << "the header's read version says rollback journal";
        // No -wal, -shm or -journal file may sit beside the saved file.
        for (const char* companion : {"-wal", "-shm", "-journal"}) {
            EXPECT_FALSE(QFile::exists(file + QLatin1String(companion))) << companion;
        }
        EXPECT_EQ(sqliteCli(file, QStringLiteral("PRAGMA journal_mode;")), QStringLiteral("delete"));
        controller->discard(*document);
        drainMainThread();
    }
}
