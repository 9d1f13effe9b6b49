#include "app/document/DocumentObserver.h"

#include <algorithm>
#include <utility>

namespace Tessery {

DocumentObserver::DocumentObserver(std::function<void()> edited)
    : m_edited(std::move(edited)) {}

// The shot-folder cache lives in a temporary table: never saved, so never an edit. The
// sidebar's expanded groups are saved with the document, but opening or closing a
// group is browsing, not an edit of its own. (A new group's row also counts up its
// table's sequence; a table that changes along with it names itself.) So are the gaps
// in watching the capture folder: monitoring turned off edits no document.
bool DocumentObserver::changesTheFile(const Platform::Sql::TableSet& changedTables) {
    static const QSet<QString> notEdits{QStringLiteral("shoturl"), QStringLiteral("sidebargroupstate"),
                                        QStringLiteral("sqlite_sequence"), QStringLiteral("watchgap")};
    return std::any_of(changedTables.begin(), changedTables.end(),
                       [](const QString& table) { return !notEdits.contains(table); });
}

void DocumentObserver::databaseDidCommit(Platform::Sql::Database&,
                                         const Platform::Sql::TableSet& changedTables) {
    if (changesTheFile(changedTables)) {
        m_edited();
    }
}

} // namespace Tessery
