/*
 * Builds a throwaway document for the table view tests and the helpers they poll it with. The
 * constructor seeds one fixed data set through the worker's database queue: four shots, two
 * matching patterns and four capture files, three of Hero and one of Detail, each with an expected
 * output per pattern. The tests then change that data with run and addFile, look up ids with
 * shotID and fileID, and use eventually to wait until the views' models catch up. columnTexts
 * reads one model column as strings.
 */
#include "app/views/tests/TableFixtures.h"

#include "platform/sql/Database.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/database/MatchingPattern.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace ViewTesting {

using Platform::Sql::Database;

// m_defaults reads m_settings, which works only because the header declares m_settings before
// m_defaults, so it is built first; reordering those members would hand UserDefaults an
// unconstructed directory.
TableDocument::TableDocument()
    : m_defaults(
          std::make_unique<Platform::UserDefaults>(m_settings.filePath(QStringLiteral("settings.ini"))))
    , m_worker(std::make_unique<Tessery::SessionWorker>(false)) {
    // Points the document's capture folder at the temporary capture directory, through the
    // worker's queue, before any data is written.
    Keelstone::DocumentSettings::setFolder(&Keelstone::DocumentSettings::captureFolder,
                                           QUrl::fromLocalFile(m_capture.path()), std::nullopt,
                                           m_worker->dbQueue());
    m_worker->dbQueue().write([](Database& db) {
        // Empty and Gone get no capture files, so of the shots only Hero and Detail have rows in
        // the file tables.
        db.execute(QStringLiteral("INSERT INTO shotlist (name, nickname, setList, status) VALUES "
                                  "('Hero', NULL, 'Day 1', 1), ('Detail', 'Close', NULL, 2), "
                                  "('Empty', NULL, NULL, 0), ('Gone', NULL, 'Day 2', 1028)"));
        const auto jpeg = Keelstone::MatchingPattern::create(
            QStringLiteral("JPEG"), QStringLiteral("{Filename}.jpg"), true, false, db);
        // The embedded double quotes in this name give the tables a title containing quote
        // characters.
        const auto web = Keelstone::MatchingPattern::create(
            QStringLiteral("Web \"JPEG\""), QStringLiteral("web/{Filename}.jpg"), true, false, db);
        const auto hero =
            db.fetchValue<std::int64_t>(QStringLiteral("SELECT id FROM shotlist WHERE name = 'Hero'"));
        const auto detail =
            db.fetchValue<std::int64_t>(QStringLiteral("SELECT id FROM shotlist WHERE name = 'Detail'"));
        // One seeded capture file: its shot, size, rating, colour tag, metadata (invalid QVariant
        // meaning none), and whether each pattern's output exists.
        struct File {
            const char* path;
            std::int64_t shot;
            int size;
            int rating;
            int tag;
            QVariant date;
            QVariant aperture;
            QVariant shutter;
            QVariant iso;
            QVariant source;
            bool jpegExists;
            bool webExists;
        };
        const std::vector<File> files{
            {"Hero/Hero_0001.IIQ", *hero, 3000, 5, 1, QStringLiteral("2024-05-01 10:00:00.000"), 2.8, 0.004,
             100, QStringLiteral("xmp"), true, true},
            {"Hero/Hero_0002.IIQ", *hero, 1000, 0, 0, QVariant(), QVariant(), QVariant(), QVariant(),
             QVariant(), false, true},
            {"Hero/Hero_0003.IIQ", *hero, 2000, 3, 4, QStringLiteral("2024-05-01 09:00:00.000"), 8.0, 0.5,
             800, QStringLiteral("eip"), true, false},
            {"Detail/Detail_0001.IIQ", *detail, 500, 1, 6, QStringLiteral("2024-05-02 11:00:00.000"), 16.0,
             2.0, 3200, QStringLiteral("cos"), false, false},
        };
        for (const File& file : files) {
            // Maps a metadata value to a database value: invalid gives an empty DatabaseValue, a
            // double stays double, an int widens to 64 bits (ISO 100 becomes 100), and anything
            // else, such as the date and source strings, is stored as text.
            const auto value = [](const QVariant& variant) -> Platform::Sql::DatabaseValue {
                if (!variant.isValid()) {
                    return {};
                }
                if (variant.typeId() == QMetaType::Double) {
                    return variant.toDouble();
                }
                if (variant.typeId() == QMetaType::Int) {
                    return static_cast<std::int64_t>(variant.toInt());
                }
                return variant.toString();
            };
            db.execute(
                QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId, "
                               "exposureDate, exposureAperture, exposureShutterSpeed, exposureISO, "
                               "metadataSource) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromUtf8(file.path), static_cast<std::int64_t>(file.size),
                 static_cast<std::int64_t>(file.rating), static_cast<std::int64_t>(file.tag), file.shot,
                 value(file.date), value(file.aperture), value(file.shutter), value(file.iso),
                 value(file.source)});
            // Read immediately after the insert, inside the same write block, so it is this file's
            // id.
            const std::int64_t id = db.lastInsertedRowID();
            // The last path segment, e.g. "Hero/Hero_0001.IIQ" gives "Hero_0001.IIQ", so the
            // outputs become "Hero_0001.IIQ.jpg" and "web/Hero_0001.IIQ.jpg".
            const QString base = QString::fromUtf8(file.path).section(QLatin1Char('/'), -1);
            db.execute(
                QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) "
                               "VALUES (?, ?, ?, ?)"),
                {base + QStringLiteral(".jpg"), file.jpegExists, id, *jpeg.id});
            db.execute(
                QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, matchingPatternId) "
                               "VALUES (?, ?, ?, ?)"),
                {QStringLiteral("web/") + base + QStringLiteral(".jpg"), file.webExists, id, *web.id});
        }
    });
}

void TableDocument::run(const QString& sql, const Platform::Sql::StatementArguments& arguments) {
    // Capturing by reference depends on the block having finished when write returns, as addFile
    // relies on write handing back the block's result.
    m_worker->dbQueue().write([&](Database& db) { db.execute(sql, arguments); });
}

std::int64_t TableDocument::shotID(const QString& name) {
    return m_worker->dbQueue().read([&](Database& db) {
        // Gives -1 when no shot has that name.
        return db.fetchValue<std::int64_t>(QStringLiteral("SELECT id FROM shotlist WHERE name = ?"), {name})
            .value_or(-1);
    });
}

std::int64_t TableDocument::fileID(const QString& path) {
    return m_worker->dbQueue().read([&](Database& db) {
        return db
            .fetchValue<std::int64_t>(QStringLiteral("SELECT id FROM captureFile WHERE path = ?"), {path})
            .value_or(-1);
    });
}

std::int64_t TableDocument::addFile(const QString& path, std::optional<std::int64_t> shot, int rating,
                                    int tag) {
    return m_worker->dbQueue().write([&](Database& db) {
        // fileSize is always 100; a null shot binds as NULL, leaving the file unassigned.
        db.execute(
            QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId) "
                           "VALUES (?, 100, ?, ?, ?)"),
            {path, static_cast<std::int64_t>(rating), static_cast<std::int64_t>(tag), shot});
        return db.lastInsertedRowID();
    });
}

// Checks the condition before checking the timer, so a condition that already holds returns true
// at once, even with a zero timeout.
bool eventually(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        // Lets queued results from the worker reach the models on this thread; the short sleep
        // keeps the loop from spinning flat out.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

QStringList columnTexts(const QAbstractItemModel& model, int column, int role) {
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row) {
        // A cell with no data for the role yields an empty string rather than being skipped, so
        // the list always has one entry per row.
        texts << model.index(row, column).data(role).toString();
    }
    return texts;
}

} // namespace ViewTesting
