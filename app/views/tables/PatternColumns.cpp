/*
 * Keeps the trailing per-pattern columns in step with a list of names, using only single-column
 * removals and insertions. Each change is wrapped in the caller's begin/end signals at model
 * column m_first plus its position.
 */
#include "app/views/tables/PatternColumns.h"

#include <algorithm>

namespace Tessery {

// Removes names that have gone, clears everything if the surviving names changed order, then
// inserts what is missing. Example: [a,b,c] to [c,a,d] removes b, giving [a,c]; kept is [c,a],
// which differs, so all are removed and c, a, d are inserted.
void PatternColumns::setNames(const std::vector<QString>& names, const Notifier& notify) {
    if (names == m_names) {
        return;
    }
    // Walks backwards so that each removal leaves the positions still to be checked unchanged.
    for (int position = count() - 1; position >= 0; --position) {
        if (std::find(names.begin(), names.end(), m_names[static_cast<std::size_t>(position)]) ==
            names.end()) {
            remove(position, notify);
        }
    }
    std::vector<QString> kept;
    std::copy_if(names.begin(), names.end(), std::back_inserter(kept), [this](const QString& name) {
        return std::find(m_names.begin(), m_names.end(), name) != m_names.end();
    });
    if (kept != m_names) {
        // The kept columns changed order: lay all of them out again.
        while (count() > 0) {
            remove(count() - 1, notify);
        }
    }
    // Names already in place are skipped. Example: [a,c] to [a,b,c] inserts only b, at position 1,
    // after which c matches at position 2.
    for (int position = 0; position < static_cast<int>(names.size()); ++position) {
        const QString& name = names[static_cast<std::size_t>(position)];
        if (position >= count() || m_names[static_cast<std::size_t>(position)] != name) {
            insert(position, name, notify);
        }
    }
}

// The model must hear begin before the vector changes and end after it.
void PatternColumns::insert(int position, const QString& name, const Notifier& notify) {
    notify.beginInsert(m_first + position, m_first + position);
    m_names.insert(m_names.begin() + position, name);
    notify.endInsert(m_first + position, m_first + position);
}

void PatternColumns::remove(int position, const Notifier& notify) {
    notify.beginRemove(m_first + position, m_first + position);
    m_names.erase(m_names.begin() + position);
    notify.endRemove(m_first + position, m_first + position);
}

} // namespace Tessery
