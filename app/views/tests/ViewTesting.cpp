/*
 * Seeds a fixed shoot into a document for view tests and reads values back from the database and
 * from the inspector's widgets. Shoot writes all its patterns, shots and files in one write on the
 * worker's queue and keeps the ids the tests refer to. shotColumn reads any shotlist column as
 * text, and rowValue and rowShown find DetailsSection rows by name under a widget. finishTasks and
 * settle wait for background work and observed queries before a test checks the views.
 */
#include "app/views/tests/ViewTesting.h"

#include "platform/concurrency/ThreadPool.h"
#include "platform/sql/testing/ObservationBarrier.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace ViewTesting {

using Platform::Sql::Database;

std::int64_t insertShot(Database& db, const QString& name, const std::optional<QString>& nickname,
                        std::int64_t status) {
    // An absent nickname goes in as a default DatabaseValue instead of text.
    db.execute(
        QStringLiteral("INSERT INTO shotlist (name, nickname, status) VALUES (?, ?, ?)"),
        {name, nickname ? Platform::Sql::DatabaseValue(*nickname) : Platform::Sql::DatabaseValue(), status});
    return db.lastInsertedRowID();
}

Shoot::Shoot(Tessery::SessionWorker& worker) {
    worker.dbQueue().write([&](Database& db) {
        // Removes any output patterns already there, so that JPEG, which the outputFile rows below
        // point at, is the only one.
        db.execute(QStringLiteral("DELETE FROM matchingPattern WHERE isOutput = 1"));
        db.execute(QStringLiteral("INSERT INTO matchingPattern (name, pattern, isOutput, isWizard) "
                                  "VALUES ('JPEG', '{Filename}.jpg', 1, 0)"));
        jpeg = db.lastInsertedRowID();
        hero = insertShot(db, QStringLiteral("Hero"), std::nullopt, 1);
        detail = insertShot(db, QStringLiteral("Detail"), QStringLiteral("D"), 2);
        goneWrong = insertShot(db, QStringLiteral("Gone Wrong"), std::nullopt, 1024 + 4);
        const auto file = [&](const QString& path, std::optional<std::int64_t> shot, std::int64_t size,
                              int rating, int tag) {
            db.execute(
                QStringLiteral("INSERT INTO captureFile (path, fileSize, starRating, colorTag, shotlistId) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {path, size, rating, tag, shot});
            return db.lastInsertedRowID();
        };
        // Entry i belongs to Hero file i + 1; only the first four are rated and the first three
        // tagged.
        const int ratings[] = {1, 3, 5, 2, 0, 0, 0, 0, 0, 0};
        const int tags[] = {1, 1, 5, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 10; ++i) {
            const std::int64_t id =
                file(QStringLiteral("Hero/Hero_%1.IIQ").arg(i + 1, 4, 10, QLatin1Char('0')), hero, 1000000,
                     ratings[i], tags[i]);
            // Files 1 to 6 get a JPEG output; i < 4 marks only the first four as existing.
            if (i < 6) {
                db.execute(QStringLiteral("INSERT INTO outputFile (path, fileExists, captureFileId, "
                                          "matchingPatternId) VALUES (?, ?, ?, ?)"),
                           {QStringLiteral("Hero_%1.jpg").arg(i + 1), i < 4, id, jpeg});
            }
        }
        file(QStringLiteral("Detail/D_1.IIQ"), detail, 500, 4, 7);
        file(QStringLiteral("Detail/D_2.IIQ"), detail, 500, 4, 7);
        for (int i = 0; i < 3; ++i) {
            // These rows have no shot, so their shotlistId is NULL.
            file(QStringLiteral("loose/IMG_%1.IIQ").arg(i), std::nullopt, 100, 0, 0);
        }
    });
}

QString shotColumn(Tessery::SessionWorker& worker, std::int64_t id, const QString& column) {
    return worker.dbQueue().read([&](Database& db) {
        const auto row = db.fetchOne(
            QStringLiteral("SELECT CAST(%1 AS TEXT) FROM shotlist WHERE id = ?").arg(column), {id});
        if (!row) {
            return QStringLiteral("<no row>");
        }
        const auto value = row->value(0);
        // A non-null value that does not convert to text gives an empty string.
        return value.isNull() ? QStringLiteral("NULL") : value.as<QString>().value_or(QString());
    });
}

QString rowValue(const QWidget* root, const QString& section, const QString& key) {
    const auto* found = root->findChild<Tessery::DetailsSection*>(section);
    if (!found) {
        // ADD_FAILURE does not stop the test, so the caller gets an empty string and goes on.
        ADD_FAILURE() << "no section " << section.toStdString();
        return {};
    }
    const QLabel* value = found->value(key);
    if (!value) {
        ADD_FAILURE() << "no row " << key.toStdString() << " in " << section.toStdString();
        return {};
    }
    return value->text();
}

bool rowShown(const QWidget* root, const QString& section, const QString& key) {
    const auto* found = root->findChild<Tessery::DetailsSection*>(section);
    // A missing section counts as not shown, without failing the test.
    return found && found->isRowVisible(key);
}

void finishTasks() {
    // Waits up to 120000 ms, then delivers what the tasks posted, so their results reach the main
    // thread before the test checks.
    EXPECT_TRUE(Platform::waitForThreadPool(120000)) << "the worker's tasks did not end";
    QCoreApplication::sendPostedEvents();
}

void settle(Platform::Sql::DatabaseQueue& queue) {
    EXPECT_TRUE(Testing::observationsSettle(queue)) << "the observed queries did not come to rest";
}

} // namespace ViewTesting
