#pragma once

#include <stop_token>

struct sqlite3;

namespace Platform::Sql {

class Database;

// While it lives, a stop requested through its token interrupts what its connection
// runs: the statement running ends with SQLITE_INTERRUPT at its next step (a long value
// being read is read to its end first), as do those begun until none runs. A stop
// requested while nothing runs interrupts nothing. Let go before the connection closes.
class InterruptWhenStopped {
public:
    InterruptWhenStopped(Database& db, const std::stop_token& token);

private:
    struct Interrupt {
        sqlite3* db;
        void operator()() const noexcept;
    };
    std::stop_callback<Interrupt> m_callback;
};

} // namespace Platform::Sql
