#include "app/document/DocumentObserver.h"

#include <algorithm>
#include <array>
#include <utility>

namespace Tessery {

DocumentObserver::DocumentObserver(std::function<void()> edited)
    : m_edited(std::move(edited)) {}

// The shot-folder cache lives in a temporary table: never saved, so never an edit. The
// sidebar's expanded groups are saved with the document, but opening or closing a
// group is browsing, not an edit of its own. (A new group's row also counts up its
// table's sequence; a table that changes along with it names itself.) So are the gaps
// in watching the capture folder: monitoring turned off edits no document; and the
// disk the capture files were counted on, first noted when a document is opened.
bool DocumentObserver::changesTheFile(const Platform::Sql::TableSet& changedTables) {
    // Nothing to destroy at exit: a watcher's last commit may still be heard while the
    // process's statics go.
    static constexpr std::array notEdits{QLatin1String("shoturl"), QLatin1String("sidebargroupstate"),
                                         QLatin1String("sqlite_sequence")};
    return std::any_of(changedTables.begin(), changedTables.end(), [](const QString& table) {
        return std::none_of(notEdits.begin(), notEdits.end(),
                            [&](QLatin1String notEdit) { return table == notEdit; });
    });
}

void DocumentObserver::databaseDidCommit(Platform::Sql::Database&,
                                         const Platform::Sql::TableSet& changedTables) {
    if (changesTheFile(changedTables)) {
        m_edited();
    }
}

} // namespace Tessery
