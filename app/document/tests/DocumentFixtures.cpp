/*
 * Helpers for the shotlist document tests. They run command-line tools (sqlite3, getfattr and
 * others) through QProcess and build an old-schema database file by hand. They wrap the
 * process-wide document controller so each test gets shotlist documents and leaves none open. They
 * also spin the main thread until queued work or a worker future has ended. Failures are reported
 * through gtest EXPECT and ASSERT macros, so a helper records the failure and returns instead of
 * throwing.
 */
#include "app/document/tests/DocumentFixtures.h"

#include "app/data/AppDefaults.h"
#include "platform/concurrency/MainThread.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/testing/TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

namespace DocumentTesting {

QString sqliteCli(const QString& path, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
    // The SQL goes in on standard input. Closing the write channel gives sqlite3 end of input so
    // it exits; without it, waitForFinished would run its full 60 seconds.
    process.write(sql.toUtf8());
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // EXPECT rather than ASSERT, so a failed run still returns whatever was printed. Trimming
    // drops the trailing newline, so a single-value SELECT comes back as just the value.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString getfattr(const QString& path, const QString& name) {
    QProcess process;
    // --only-values prints the bare value with no name header. The name gets the "user." prefix
    // here, so callers pass it without one.
    process.start(QStringLiteral("getfattr"),
                  {QStringLiteral("--only-values"), QStringLiteral("--absolute-names"), QStringLiteral("-n"),
                   QStringLiteral("user.") + name, path});
    EXPECT_TRUE(process.waitForFinished(30000));
    // Any nonzero exit gives an empty string rather than a failure, so callers can test that an
    // attribute is absent.
    if (process.exitCode() != 0) {
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

LogWriter::LogWriter(const QString& path)
    : m_process(std::make_unique<QProcess>()) {
    m_process->start(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), path});
    EXPECT_TRUE(m_process->waitForStarted());
    m_process->write("PRAGMA journal_mode = WAL;\n"
                     "INSERT INTO shotlist (name) VALUES ('Logged 1'), ('Logged 2'), ('Logged 3');\n"
                     "SELECT 'ready';\n");
    QByteArray output;
    // Output can arrive in pieces, so it is gathered until the marker shows up or a 30-second wait
    // brings nothing.
    while (!output.contains("ready") && m_process->waitForReadyRead(30000)) {
        output += m_process->readAllStandardOutput();
    }
    EXPECT_TRUE(output.contains("ready")) << m_process->readAllStandardError().toStdString();
}

LogWriter::~LogWriter() {
    kill();
}

void LogWriter::kill() {
    // The state check lets kill run twice, once from a test and again from the destructor, with no
    // effect the second time. Killing means sqlite3 gets no chance to close its connection
    // normally.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
}

// Builds the tables and columns as they stood at v3, including the two later ALTERs, and records
// v1 to v3 as applied migrations. The single documentSettings row is pinned to id 1 by its CHECK.
// The two folders are substituted in one arg call, so a folder whose text contains "%2" is not
// expanded a second time.
void writeVersion3Document(const QString& path, const QString& captureFolder, const QString& outputFolder) {
    sqliteCli(
        path,
        QStringLiteral(
            "CREATE TABLE grdb_migrations (identifier TEXT NOT NULL PRIMARY KEY);\n"
            "CREATE TABLE shotlist (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL UNIQUE, "
            "setList TEXT, nickname TEXT UNIQUE ON CONFLICT ROLLBACK);\n"
            "CREATE TABLE captureFile (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL UNIQUE ON "
            "CONFLICT REPLACE, fileSize INTEGER NOT NULL DEFAULT 0, starRating INTEGER NOT NULL DEFAULT 0, "
            "colorTag INTEGER NOT NULL DEFAULT 0, shotlistId INTEGER REFERENCES shotlist(id) ON DELETE "
            "CASCADE);\n"
            "CREATE INDEX index_captureFile_on_shotlistId ON captureFile(shotlistId);\n"
            "CREATE TABLE matchingPattern (id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL "
            "UNIQUE, pattern TEXT NOT NULL, isOutput BOOLEAN NOT NULL DEFAULT 0);\n"
            "CREATE TABLE outputFile (id INTEGER PRIMARY KEY AUTOINCREMENT, path TEXT NOT NULL UNIQUE ON "
            "CONFLICT REPLACE, fileExists BOOLEAN NOT NULL DEFAULT 0, captureFileId INTEGER REFERENCES "
            "captureFile(id) ON DELETE CASCADE, matchingPatternId INTEGER REFERENCES matchingPattern(id) "
            "ON DELETE CASCADE);\n"
            "CREATE INDEX index_outputFile_on_captureFileId ON outputFile(captureFileId);\n"
            "CREATE INDEX index_outputFile_on_matchingPatternId ON outputFile(matchingPatternId);\n"
            "CREATE TABLE documentSettings (id INTEGER PRIMARY KEY ON CONFLICT REPLACE CHECK (id = 1), "
            "captureFolderPath TEXT, outputFolderPath TEXT, testFolderName TEXT, autoMetadataImport "
            "BOOLEAN NOT NULL DEFAULT 0);\n"
            "ALTER TABLE matchingPattern ADD COLUMN isWizard BOOLEAN NOT NULL DEFAULT 0;\n"
            "ALTER TABLE documentSettings ADD COLUMN documentID BLOB NOT NULL DEFAULT "
            "x'00112233445566778899AABBCCDDEEFF';\n"
            "INSERT INTO grdb_migrations VALUES ('v1'), ('v2'), ('v3');\n"
            "INSERT INTO shotlist (name) VALUES ('Old Shot');\n"
            "INSERT INTO documentSettings (id, captureFolderPath, outputFolderPath, autoMetadataImport) "
            "VALUES (1, '%1', '%2', 1);\n")
            .arg(captureFolder, outputFolder));
}

SharedController::SharedController(std::shared_ptr<Tessery::PresetManager> presets)
    : m_presets(std::move(presets)) {
    // Defaults are registered before the first document type is built from the standard user
    // defaults.
    Tessery::registerAppDefaults(Platform::UserDefaults::standard());
    // The controller is shared by the whole process, so the empty environment resets anything a
    // previous fixture installed.
    useEnvironment({});
}

void SharedController::useEnvironment(const Tessery::DocumentEnvironment& environment) const {
    // Only documents created after this call use the new type, which is why tests call it before
    // newDocument.
    Platform::DocumentController::shared().setDocumentType(
        Tessery::ShotlistDocument::documentType(Platform::UserDefaults::standard(), m_presets, environment));
}

SharedController::~SharedController() {
    auto& controller = Platform::DocumentController::shared();
    // Every open document is discarded so the next test starts with an empty shared controller.
    // The drain then runs main-thread work those discards posted before the fixture is gone.
    for (Platform::Document* document : controller.documents()) {
        controller.discard(*document);
    }
    drainMainThread();
}

Tessery::ShotlistDocument& shotlist(Platform::Document* document) {
    // qobject_cast yields null for any other document class, and it is dereferenced unchecked, so
    // callers must pass a ShotlistDocument.
    return *qobject_cast<Tessery::ShotlistDocument*>(document);
}

Platform::Document* newSeededDocument(Platform::DocumentController& controller) {
    Platform::Document* document = controller.newDocument();
    // Blocks until seeding has ended, so callers see the seeded rows.
    shotlist(document).seeding().wait();
    return document;
}

QString savedWithShots(Platform::DocumentController& controller, const QString& path, int shots) {
    auto* document = newSeededDocument(controller);
    for (int shot = 0; shot < shots; ++shot) {
        // Each addShot is finished before the next one starts, so all shots are committed before
        // saveAs. Discarding afterwards leaves only the file.
        finish(shotlist(document).worker()->shotlist().addShot());
    }
    controller.saveAs(*document, path);
    controller.discard(*document);
    return path;
}

void drainMainThread() {
    bool drained = false;
    // ASSERT_TRUE inside a void helper returns only from the helper, so the caller keeps running
    // after a timeout with the failure recorded.
    Platform::runOnMain([&drained] { drained = true; });
    ASSERT_TRUE(Testing::waitUntil([&] { return drained; }, 30000));
}

void finish(const std::shared_future<void>& operation) {
    // A zero wait_for only polls and never blocks, so the main thread keeps spinning while the
    // worker finishes, for up to 120 seconds.
    ASSERT_TRUE(Testing::waitUntil(
        [&] { return operation.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 120000));
}

QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    // A crashed program can still report exit code 0, so a normal exit is checked separately.
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": "
                                     << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput();
}

FolderWithoutAttributes::FolderWithoutAttributes() {
    // unshare needs privilege, and where any step fails m_valid stays false so tests can skip.
    if (!m_folder.isValid() || ::unshare(CLONE_NEWNS) != 0) {
        return;
    }
    // Making the whole tree recursively private keeps the ramfs mount below from spreading out of
    // this namespace into shared mounts.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return;
    }
    // ramfs is mounted over the temporary folder, so files made through filePath land on ramfs.
    m_valid = ::mount("ramfs", QFile::encodeName(m_folder.path()).constData(), "ramfs", 0, nullptr) == 0;
}

} // namespace DocumentTesting
