/*
 * Implements LiveFolder, a SessionWorker whose capture folder is a temporary directory, seeded
 * with shots and one output pattern before its shot locations are built. The other helpers write
 * files into that folder or read the worker's database through its queue. eventsHandled toggles a
 * shot's folder and waits for the recorded pathExists to follow; it serves as a barrier for
 * earlier file events.
 */
#include "app/document/tests/MonitoringFixtures.h"

#include "app/live/StorageCoordinator.h"
#include "platform/sql/Database.h"
#include "platform/testing/TestEnvironment.h"
#include "session_core/database/MatchingPattern.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <utility>

namespace MonitoringTesting {

using Platform::Sql::Database;

// %1 becomes the rating inside xmp:Rating.
QByteArray ratingSidecar(int rating) {
    return QStringLiteral("<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                          "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
                          "<rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                          "<xmp:Rating>%1</xmp:Rating></rdf:Description></rdf:RDF></x:xmpmeta>")
        .arg(rating)
        .toUtf8();
}

// The capture folder is set and the shots are inserted before shotLocations().build(), so the
// build sees them. testFolderName is stored only when one is given.
LiveFolder::LiveFolder(const QStringList& shots, bool liveFolders, std::optional<QString> testFolderName,
                       Tessery::DocumentEnvironment environment)
    : m_worker(std::make_unique<Tessery::SessionWorker>(liveFolders, std::move(environment))) {
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(m_capture.path()), std::nullopt,
                                           m_worker->dbQueue());
    m_worker->dbQueue().write([&](Database& db) {
        if (testFolderName) {
            db.execute(QStringLiteral("UPDATE documentSettings SET testFolderName = ?"), {*testFolderName});
        }
        for (const QString& shot : shots) {
            // Every shot starts with status 0.
            db.execute(QStringLiteral("INSERT INTO shotlist (name, status) VALUES (?, 0)"), {shot});
        }
        Keelstone::MatchingPattern::create(QStringLiteral("JPEG"), QStringLiteral("{Filename}.jpg"), true,
                                           false, db);
    });
    m_worker->monitor().shotLocations().build();
}

void LiveFolder::write(const QString& relative, const QByteArray& contents) const {
    const QString file = path(relative);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(contents);
    out.close();
}

void LiveFolder::writeXMP(const QString& relative, int rating) const {
    write(relative, ratingSidecar(rating));
}

std::optional<Keelstone::CaptureFile> LiveFolder::file(const QString& relative) {
    return m_worker->dbQueue().read([&](Database& db) {
        return Keelstone::CaptureFile::all().filter(QStringLiteral("path = ?"), {relative}).fetchOne(db);
    });
}

// Returns -1 when the query yields no value, which cannot be mistaken for a count of 0.
std::int64_t LiveFolder::count(const QString& sql) {
    return m_worker->dbQueue().read(
        [&](Database& db) { return db.fetchValue<std::int64_t>(sql).value_or(-1); });
}

std::optional<std::int64_t> LiveFolder::shotID(const QString& name) {
    return m_worker->dbQueue().read([&](Database& db) {
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT id FROM shotlist WHERE name = ?"), {name});
    });
}

// Gives nullopt when the shot has no shotURL row, otherwise whether pathExists is non-zero.
std::optional<bool> LiveFolder::pathExists(const QString& shot) {
    return m_worker->dbQueue().read([&](Database& db) -> std::optional<bool> {
        const auto value = db.fetchValue<std::int64_t>(
            QStringLiteral("SELECT pathExists FROM shotURL JOIN shotlist ON shotlist.id = shotURL.shotlistID "
                           "WHERE shotlist.name = ?"),
            {shot});
        return value ? std::optional<bool>(*value != 0) : std::nullopt;
    });
}

bool LiveFolder::eventsHandled(const QString& marker) {
    const QString folder = path(marker);
    // made is true when the folder is absent. For example, when the folder is absent it is
    // created, and the wait is for pathExists to become true; nullopt never equals made, so the
    // wait goes on. When creating or removing fails, the call returns false at once.
    const bool made = !QFileInfo(folder).isDir();
    if (made ? !QDir().mkpath(folder) : !QDir(folder).removeRecursively()) {
        return false;
    }
    return eventually([&] { return pathExists(marker) == made; });
}

bool LiveFolder::eventually(const std::function<bool()>& condition, int timeoutMs) {
    return Testing::waitUntil(condition, timeoutMs);
}

} // namespace MonitoringTesting
