#include "platform/sql/InterruptWhenStopped.h"

#include "platform/sql/Database.h"

#include <sqlite3.h>

namespace Platform::Sql {

InterruptWhenStopped::InterruptWhenStopped(Database& db, const std::stop_token& token)
    : m_callback(token, Interrupt{db.handle()}) {}

// SQLite takes an interrupt from any thread while the connection is open.
void InterruptWhenStopped::Interrupt::operator()() const noexcept {
    sqlite3_interrupt(db);
}

} // namespace Platform::Sql
