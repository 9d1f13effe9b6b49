/*
 * Builds a TestDocument on a real file inside its own temporary folder, with helpers that change
 * or read the document's shotlist directly through the worker's database queue. The constructor
 * copies the database of a throwaway SessionWorker into the folder. It then opens the worker the
 * tests use on that copy and saves the default document settings row, so helpers and views find a
 * seeded document. Each helper runs a single closure through dbQueue(): write for changes, read
 * for lookups.
 */
#include "app/views/tests/ViewTestDocument.h"

#include <QDir>
#include <gtest/gtest.h>

namespace ViewTesting {

using Platform::Sql::Database;
using Platform::Sql::DatabaseValue;

// The initialisers rely on m_folder being declared before m_path and m_defaults, since both take
// paths inside it; m_worker, declared last, is destroyed before the folder is removed.
TestDocument::TestDocument()
    : m_path(m_folder.filePath(QStringLiteral("Shoot.shotlist")))
    , m_defaults(
          std::make_unique<Platform::UserDefaults>(m_folder.filePath(QStringLiteral("defaults.ini")))) {
    {
        // Scoped so this worker is destroyed before a second one opens the backed-up file.
        Tessery::SessionWorker made(false);
        made.dbQueue().backup(m_path);
    }
    m_worker = std::make_unique<Tessery::SessionWorker>(QUrl::fromLocalFile(m_path), false);
    m_worker->setDatabaseURL(QUrl::fromLocalFile(m_path));
    // The settings row a document's seeding writes.
    m_worker->dbQueue().write([](Database& db) { Keelstone::DocumentSettings::fetchOrDefault(db).save(db); });
}

std::int64_t TestDocument::addShot(const QString& name, const std::optional<QString>& setList,
                                   std::int64_t status, const std::optional<QString>& nickname,
                                   std::optional<std::int64_t> id) {
    return m_worker->dbQueue().write([&](Database& db) {
        db.execute(QStringLiteral(
                       "INSERT INTO shotlist (id, name, setList, status, nickname) VALUES (?, ?, ?, ?, ?)"),
                   {DatabaseValue(id), name, DatabaseValue(setList), status, DatabaseValue(nickname)});
        // Read inside the same write closure, on the connection that made the insert.
        return db.lastInsertedRowID();
    });
}

void TestDocument::addFiles(std::int64_t shotID, int count) {
    m_worker->dbQueue().write([&](Database& db) {
        for (int i = 0; i < count; ++i) {
            // Paths are <shotID>/IMG_<i>.IIQ with size 1: shot 7 with count 2 gets 7/IMG_0.IIQ and
            // 7/IMG_1.IIQ; a count of 0 or less inserts nothing.
            db.execute(
                QStringLiteral("INSERT INTO captureFile (path, fileSize, shotlistId) VALUES (?, 1, ?)"),
                {QStringLiteral("%1/IMG_%2.IIQ").arg(shotID).arg(i), shotID});
        }
    });
}

void TestDocument::run(const QString& sql, const Platform::Sql::StatementArguments& arguments) {
    m_worker->dbQueue().write([&](Database& db) { db.execute(sql, arguments); });
}

std::optional<QString> TestDocument::setList(std::int64_t shotID) {
    return m_worker->dbQueue().read([&](Database& db) {
        const auto row = db.fetchOne(QStringLiteral("SELECT setList FROM shotlist WHERE id = ?"), {shotID});
        // Returns nullopt both for a missing shot and for a NULL set list.
        return row ? row->get<std::optional<QString>>(0) : std::nullopt;
    });
}

std::int64_t TestDocument::status(std::int64_t shotID) {
    return m_worker->dbQueue().read([&](Database& db) {
        // Takes the fetched row as given, so the shot must exist.
        return db.fetchOne(QStringLiteral("SELECT status FROM shotlist WHERE id = ?"), {shotID})
            ->get<std::int64_t>(0);
    });
}

void TestDocument::setNestingMode(Keelstone::NestingMode mode) {
    // With no WHERE clause this sets the mode on every documentSettings row.
    run(QStringLiteral("UPDATE documentSettings SET sidebarNestingMode = ?"), {Keelstone::rawValue(mode)});
}

void TestDocument::setFolders(bool capture, bool output) {
    using Settings = Keelstone::DocumentSettings;
    const auto set = [&](Settings::FolderField field, const QString& name) {
        const QString path = m_folder.filePath(name);
        // A fatal assertion here returns only from the lambda: this folder is not set, while
        // setFolders goes on to the other one.
        ASSERT_TRUE(QDir().mkpath(path));
        Settings::setFolder(field, QUrl::fromLocalFile(path), m_worker->baseURL(), m_worker->dbQueue());
    };
    if (capture) {
        set(&Settings::captureFolder, QStringLiteral("Capture"));
    }
    if (output) {
        set(&Settings::outputFolder, QStringLiteral("Output"));
    }
}

} // namespace ViewTesting
