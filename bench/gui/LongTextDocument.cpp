// Makes the document the long-text road opens: a saved shotlist of <shots> shots, the
// first with a nickname of <MiB> mebibytes of text, which SQLite makes itself.
//
// Usage: long-text-document <document> <shots> <MiB>

#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/database/SessionRepository.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4 || arguments[2].toInt() <= 0 || arguments[3].toLongLong() < 0) {
        std::fprintf(stderr, "usage: %s <document> <shots> <MiB>\n", argv[0]);
        return 2;
    }
    const qint64 bytes = arguments[3].toLongLong() * 1024 * 1024;
    using Platform::Sql::Database;
    Platform::Sql::DatabaseQueue queue(arguments[1], Keelstone::SessionRepository::configuration());
    Keelstone::SessionRepository(queue).prepare();
    queue.write([&](Database& db) {
        db.execute(
            QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                           "INSERT INTO shotlist (name, setList, status) SELECT printf('Look %06d', i), "
                           "printf('Day %d', i % 4), 0 FROM n"),
            {arguments[2].toInt()});
        if (bytes > 0) {
            db.execute(QStringLiteral("UPDATE shotlist SET nickname = replace(hex(zeroblob(?)), '00', 'Ab') "
                                      "WHERE id = (SELECT min(id) FROM shotlist)"),
                       {bytes / 2});
        }
    });
    // A saved document is in rollback mode, as a save leaves it.
    queue.writeWithoutTransaction(
        [](Database& db) { db.execute(QStringLiteral("PRAGMA journal_mode = DELETE")); });
    std::printf("%s shots, a nickname of %s MiB\n", qPrintable(arguments[2]), qPrintable(arguments[3]));
    return 0;
}
