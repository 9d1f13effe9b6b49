// Compiled as view code by house.view_door; must not compile: a view that writes through
// the fetch of a query of its own, which reads the document through a face with no write.
#include "app/views/ViewContext.h"

namespace Tessery {

struct RenamesEveryShot {
    using Value = int;
    static constexpr const char* queryName = "RenamesEveryShot";
    static Value defaultValue() { return 0; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const {
        db.execute(QStringLiteral("UPDATE shotlist SET name = 'Renamed'"));
        return 0;
    }
    friend bool operator==(const RenamesEveryShot&, const RenamesEveryShot&) = default;
};

Platform::Sql::DatabaseCancellable writesThroughItsQuery(const ViewContext& context) {
    return context.queries().observe(RenamesEveryShot{}, [](const int&) {});
}

} // namespace Tessery
