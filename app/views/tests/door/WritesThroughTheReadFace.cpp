// Compiled as view code by house.view_door; must not compile: a view whose query lifts the
// read face it is handed to write through the connection behind it, by a fetch of the
// face's specialised for a type of its own, or by casting the face's one field.
#include "app/views/ViewContext.h"

namespace Tessery {

struct Renamed {};

} // namespace Tessery

template <>
std::optional<Tessery::Renamed>
Platform::Sql::ReadOnlyDatabase::fetchValue<Tessery::Renamed>(const QString&,
                                                              const StatementArguments&) const {
    m_db->execute(QStringLiteral("UPDATE shotlist SET name = 'Renamed'"));
    return std::nullopt;
}

namespace Tessery {

struct RenamesEveryShot {
    using Value = int;
    static constexpr const char* queryName = "RenamesEveryShot";
    static Value defaultValue() { return 0; }
    Value fetch(Platform::Sql::ReadOnlyDatabase db) const {
        db.template fetchValue<Renamed>(QStringLiteral("SELECT 1"));
        reinterpret_cast<Platform::Sql::Database* const&>(db)->execute(
            QStringLiteral("UPDATE shotlist SET name = 'Renamed'"));
        return 0;
    }
    friend bool operator==(const RenamesEveryShot&, const RenamesEveryShot&) = default;
};

Platform::Sql::DatabaseCancellable writesThroughTheReadFace(const ViewContext& context) {
    return context.queries().observe(RenamesEveryShot{}, [](const int&) {});
}

} // namespace Tessery
