// Compiled as view code by house.view_door; must not compile: a view whose query asks its
// fetch for a connection to write with.
#include "app/views/ViewContext.h"

namespace Tessery {

struct RenamesEveryShot {
    using Value = int;
    static constexpr const char* queryName = "RenamesEveryShot";
    static Value defaultValue() { return 0; }
    Value fetch(Platform::Sql::Database& db) const {
        db.execute(QStringLiteral("UPDATE shotlist SET name = 'Renamed'"));
        return 0;
    }
    friend bool operator==(const RenamesEveryShot&, const RenamesEveryShot&) = default;
};

Platform::Sql::DatabaseCancellable fetchesOnTheWriter(const ViewContext& context) {
    return context.queries().observe(RenamesEveryShot{}, [](const int&) {});
}

} // namespace Tessery
