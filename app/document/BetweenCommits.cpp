/*
 * Opens a read-only SQLite connection and begins a read transaction on it, so it can take its
 * snapshot between another program's commits. The returned Hold owns the connection and closes it
 * when destroyed. While the database is busy, onBusy keeps SQLite retrying through waitAMoment
 * until a stop is requested or the time waited reaches patience. pause draws on the same budget.
 */
#include "app/document/BetweenCommits.h"

#include "platform/concurrency/StopToken.h"
#include "platform/sql/DatabaseError.h"

#include <QUrl>
#include <sqlite3.h>
#include <thread>

namespace Tessery {

BetweenCommits::Hold::~Hold() {
    sqlite3_close_v2(m_db);
}

std::unique_ptr<BetweenCommits::Hold> BetweenCommits::hold(const QString& uri, const QString& vfs) {
    sqlite3* db = nullptr;
    const QByteArray vfsName = vfs.toUtf8();
    const int opened = sqlite3_open_v2(uri.toUtf8().constData(), &db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                                       vfs.isEmpty() ? nullptr : vfsName.constData());
    // The Hold owns the handle from here, so the throw below still closes the connection.
    auto hold = std::make_unique<Hold>(db);
    // BEGIN alone takes no lock; the read of sqlite_master starts the read transaction the Hold
    // keeps.
    const QString sql = QStringLiteral("BEGIN; SELECT count(*) FROM sqlite_master");
    if (opened == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_handler(db, &BetweenCommits::onBusy, this);
        if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK) {
            return hold;
        }
    }
    // When open left no handle, the message comes from the result code alone.
    const int code = db == nullptr ? opened : sqlite3_extended_errcode(db);
    throw Platform::Sql::DatabaseError(
        code, QString::fromUtf8(db == nullptr ? sqlite3_errstr(code) : sqlite3_errmsg(db)), sql,
        QUrl(uri).toLocalFile());
}

int BetweenCommits::onBusy(void* wait, int) {
    // Looks again as soon as the thread's turn comes back: the instants between a busy
    // program's commits last a few microseconds, and any sleep would miss them.
    return static_cast<BetweenCommits*>(wait)->waitAMoment(std::chrono::microseconds(0)) ? 1 : 0;
}

bool BetweenCommits::pause(std::chrono::milliseconds pause) {
    return waitAMoment(pause);
}

// Every wait adds its measured time to m_waitedMicroseconds, including yields, so even zero-length
// moments use up patience and retries stop.
bool BetweenCommits::waitAMoment(std::chrono::microseconds moment) {
    if (Platform::currentStopToken().stop_requested() ||
        std::chrono::microseconds(m_waitedMicroseconds.load()) >= patience) {
        return false;
    }
    const auto start = std::chrono::steady_clock::now();
    if (moment.count() > 0) {
        std::this_thread::sleep_for(moment);
    } else {
        std::this_thread::yield();
    }
    m_waitedMicroseconds +=
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start)
            .count();
    return true;
}

} // namespace Tessery
