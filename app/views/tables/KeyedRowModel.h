#pragma once

#include "app/data/queries/RowSnapshot.h"
#include "app/views/tables/LongListMemory.h"
#include "app/views/tables/PatternColumns.h"
#include "platform/concurrency/FreedMemory.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QModelIndexList>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Tessery {

// A table model over rows that each carry a record id. A new delivery is applied as
// row changes keyed by that id: rows that went are removed, new ones inserted where
// they belong, changed ones announced with dataChanged, and a new order of a whole
// list is a layout change that carries the persistent indexes along (a snapshot's edit
// moves its rows one by one instead). A delivery whose changes lie in more separate
// runs than `announcedRuns` allows (files copied in among a long list) is one layout
// change too, its persistent indexes carried by id: a view and its headers pay for each
// run of rows inserted or removed with a walk over every row, which for a few runs in a
// long list, or many in any, costs more than laying the list out once. So the
// selection, the scroll position and an open editor survive every refetch; nothing is
// ever reset.
//
// The model holds no copy of the rows: it points into the list it was given last (a
// snapshot, whose chunks it shares with whoever else holds them), and into the one
// before only while a delivery is applied.
//
// `KeyOf` maps a row to its id (std::int64_t); rows compare with operator==.
template <typename Row, typename KeyOf>
class KeyedRowModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // The most runs of inserted, removed or moved rows a delivery announces one by one:
    // one in a long list, a few in a short one.
    static constexpr std::size_t announcedRuns(std::size_t rows) {
        return rows >= std::size_t(longListRows) ? 1 : 16;
    }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    const RowSnapshot<Row>& rows() const { return m_list; }
    const Row& row(int index) const { return *m_rows[static_cast<std::size_t>(index)]; }
    static std::int64_t key(const Row& row) { return KeyOf{}(row); }

    // The row index of an id, or nullopt.
    std::optional<int> rowOfKey(std::int64_t id) const {
        if (!m_indexValid) {
            rebuildIndex();
        }
        const auto found = m_index.constFind(id);
        if (found == m_index.constEnd()) {
            return std::nullopt;
        }
        return *found;
    }

    // Applies `next` as keyed row changes, holding the list rather than copying it (an
    // observer's shared value). Ids must be unique within `next`.
    void setRows(std::shared_ptr<const std::vector<Row>> next) {
        m_version = 0;
        adopt(RowSnapshot<Row>(std::move(next)), true,
              [&](const RowSnapshot<Row>& rows) { applyRows(rows); });
    }

    // The same for a list the model copies. Ids must be unique within `next`.
    void setRows(const std::vector<Row>& next) {
        m_version = 0;
        adopt(RowSnapshot<Row>(next), true, [&](const RowSnapshot<Row>& rows) { applyRows(rows); });
    }

    // Applies a snapshot: when it was made from the snapshot applied last, only the
    // rows its edit names are touched, so that a new row in a long list costs little;
    // otherwise as the rows above.
    void setRows(const RowSnapshot<Row>& next) {
        if (m_version != 0 && next.version() == m_version) {
            return;
        }
        const RowEdit* edit = next.edit();
        const bool follows = edit && m_version != 0 && edit->from == m_version;
        adopt(next, !follows, [&](const RowSnapshot<Row>& rows) {
            if (follows) {
                applyEdit(*edit, rows);
            }
            // Ids out of step after an edit (which only a faulty edit gives) are mended whole.
            if (!follows || !sameKeys(rows)) {
                applyRows(rows);
            }
        });
        m_version = next.version();
    }

protected:
    // Applies new output-pattern names to the pattern columns as column changes.
    void setPatternNames(PatternColumns& columns, const std::vector<QString>& names) {
        columns.setNames(names, {[this](int first, int last) { beginInsertColumns({}, first, last); },
                                 [this](int, int) { endInsertColumns(); },
                                 [this](int first, int last) { beginRemoveColumns({}, first, last); },
                                 [this](int, int) { endRemoveColumns(); }});
    }

private:
    // Applies `list` by `apply`, then points every row into `list` (the rows equal it
    // now) and lets go of the list before. A row of a chunk the list before held too is
    // that chunk's already: only the rows of the other chunks are pointed in anew. A
    // `whole` new list (not an edit of the one before) that is long, or follows a long
    // one, lets the list before go off the main thread.
    template <typename Apply>
    void adopt(const RowSnapshot<Row>& list, bool whole, Apply&& apply) {
        RowSnapshot<Row> previous = std::exchange(m_list, list);
        apply(m_list);
        Q_ASSERT(m_rows.size() == m_list.size());
        std::vector<const void*> held;
        held.reserve(previous.chunks().size());
        for (const auto& chunk : previous.chunks()) {
            held.push_back(chunk.get());
        }
        std::sort(held.begin(), held.end());
        const auto& chunks = m_list.chunks();
        for (std::size_t chunk = 0; chunk < chunks.size(); ++chunk) {
            if (std::binary_search(held.begin(), held.end(), static_cast<const void*>(chunks[chunk].get()))) {
                continue;
            }
            const std::vector<Row>& rows = *chunks[chunk];
            const std::size_t start = m_list.chunkStart(chunk);
            for (std::size_t offset = 0; offset < rows.size() && start + offset < m_rows.size(); ++offset) {
                m_rows[start + offset] = &rows[offset];
            }
        }
        if (whole && std::max(previous.size(), m_list.size()) >= std::size_t(longListRows)) {
            Platform::releaseAndReturnFreedMemory(
                std::make_shared<const RowSnapshot<Row>>(std::move(previous)));
        }
    }

    void applyRows(const RowSnapshot<Row>& list) {
        std::vector<const Row*> next;
        next.reserve(list.size());
        for (const Row& row : list) {
            next.push_back(&row);
        }
        if (!sameKeys(next)) {
            // The usual live change, some rows added or some gone with the rest in order,
            // is found by one walk over both lists; anything else goes through the ids.
            const bool adding = next.size() >= m_rows.size();
            const std::optional<std::size_t> inOrder =
                adding ? runsAround(m_rows, next) : runsAround(next, m_rows);
            if ((inOrder ? *inOrder : unorderedRunsTo(next)) >
                announcedRuns(std::max(m_rows.size(), next.size()))) {
                relayOut(next);
                return;
            }
            if (inOrder && adding) {
                insertNew(next);
            } else if (inOrder) {
                removeOrderedMissing(next);
            } else {
                removeMissing(next);
                reorderKept(next);
                insertNew(next);
            }
        }
        updateChanged(next);
    }

    // Replays `edit` on the rows, taking rows and values from `next`: the rows that
    // went, then the moved ones out to the end, then each arrival at its place in
    // ascending order (so every place before it is already right), then the values.
    void applyEdit(const RowEdit& edit, const RowSnapshot<Row>& next) {
        if (runsOf(edit.removed) + runsOf(edit.inserted) + edit.moved.size() >
            announcedRuns(std::max(m_rows.size(), next.size()))) {
            relayOut(next);
            return;
        }
        for (auto run = edit.removed.rbegin(); run != edit.removed.rend();) {
            const std::size_t last = *run;
            std::size_t first = last;
            for (++run; run != edit.removed.rend() && *run + 1 == first; ++run) {
                first = *run;
            }
            beginRemoveRows({}, static_cast<int>(first), static_cast<int>(last));
            m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(first),
                         m_rows.begin() + static_cast<std::ptrdiff_t>(last) + 1);
            endRemoveRows();
        }
        // The moved rows' places once the removed ones went, the highest first.
        std::vector<std::pair<std::size_t, std::size_t>> moving; // current place, index in edit.moved
        moving.reserve(edit.moved.size());
        for (std::size_t index = 0; index < edit.moved.size(); ++index) {
            const std::size_t from = edit.moved[index].first;
            const auto removedBefore =
                std::lower_bound(edit.removed.begin(), edit.removed.end(), from) - edit.removed.begin();
            moving.emplace_back(from - static_cast<std::size_t>(removedBefore), index);
        }
        std::sort(moving.rbegin(), moving.rend());
        std::vector<std::size_t> tail; // indexes in edit.moved, in the order they sit at the end
        tail.reserve(moving.size());
        for (const auto& [place, index] : moving) {
            moveRow(place, m_rows.size());
            tail.push_back(index);
        }
        std::size_t nextMoved = 0;
        std::size_t nextInserted = 0;
        while (nextMoved < edit.moved.size() || nextInserted < edit.inserted.size()) {
            const bool insertFirst = nextInserted < edit.inserted.size() &&
                                     (nextMoved == edit.moved.size() ||
                                      edit.inserted[nextInserted] < edit.moved[nextMoved].second);
            if (insertFirst) {
                const std::size_t first = edit.inserted[nextInserted];
                std::size_t end = first + 1;
                for (++nextInserted;
                     nextInserted < edit.inserted.size() && edit.inserted[nextInserted] == end;
                     ++nextInserted) {
                    ++end;
                }
                beginInsertRows({}, static_cast<int>(first), static_cast<int>(end - 1));
                insertFrom(next, first, end);
                endInsertRows();
                continue;
            }
            const auto inTail = std::find(tail.begin(), tail.end(), nextMoved);
            const std::size_t from =
                m_rows.size() - tail.size() + static_cast<std::size_t>(inTail - tail.begin());
            tail.erase(inTail);
            moveRow(from, edit.moved[nextMoved].second);
            ++nextMoved;
        }
        const int lastColumn = columnCount() - 1;
        for (std::size_t run = 0; run < edit.changed.size();) {
            const std::size_t first = edit.changed[run];
            std::size_t last = first;
            m_rows[first] = &next[first];
            for (++run; run < edit.changed.size() && edit.changed[run] == last + 1; ++run) {
                ++last;
                m_rows[last] = &next[last];
            }
            if (lastColumn >= 0) {
                emit dataChanged(index(static_cast<int>(first), 0),
                                 index(static_cast<int>(last), lastColumn));
            }
        }
        m_indexValid = false;
    }

    // The runs of consecutive places in `places`, an ascending list.
    static std::size_t runsOf(const std::vector<std::size_t>& places) {
        std::size_t runs = 0;
        for (std::size_t i = 0; i < places.size(); ++i) {
            runs += i == 0 || places[i] != places[i - 1] + 1 ? 1 : 0;
        }
        return runs;
    }

    // With the rows of `shorter` in `longer` in the same order, the runs of the rows of
    // `longer` around them (the ones added or gone); none when `shorter` is not so held.
    template <typename Shorter, typename Longer>
    static std::optional<std::size_t> runsAround(const Shorter& shorter, const Longer& longer) {
        std::size_t runs = 0;
        std::size_t found = 0;
        bool inRun = false;
        for (std::size_t i = 0; i < longer.size(); ++i) {
            if (found < shorter.size() && keyOf(longer[i]) == keyOf(shorter[found])) {
                ++found;
                inRun = false;
            } else {
                runs += inRun ? 0 : 1;
                inRun = true;
            }
        }
        return found == shorter.size() ? std::optional(runs) : std::nullopt;
    }

    // The runs of rows whose id is new or gone in `next`, and one more for a new order of
    // the rest.
    std::size_t unorderedRunsTo(const std::vector<const Row*>& next) const {
        QHash<std::int64_t, int> nextIds;
        nextIds.reserve(static_cast<qsizetype>(next.size()));
        for (std::size_t i = 0; i < next.size(); ++i) {
            nextIds.insert(key(*next[i]), static_cast<int>(i));
        }
        std::size_t runs = 1;
        bool inRun = false;
        for (const Row* row : m_rows) {
            const bool gone = !nextIds.contains(key(*row));
            runs += gone && !inRun ? 1 : 0;
            inRun = gone;
        }
        inRun = false;
        for (const Row* row : next) {
            const bool added = !rowOfKey(key(*row));
            runs += added && !inRun ? 1 : 0;
            inRun = added;
        }
        return runs;
    }

    // Takes the rows of `next` as one layout change: each persistent index follows its
    // row's id to its new place, or goes with its row.
    template <typename List>
    void relayOut(const List& next) {
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList persistent = persistentIndexList();
        // The new place of each id a persistent index is on (a few), found in one walk.
        QHash<std::int64_t, int> places;
        places.reserve(persistent.size());
        for (const QModelIndex& index : persistent) {
            places.insert(key(*m_rows[static_cast<std::size_t>(index.row())]), -1);
        }
        std::vector<const Row*> rows;
        rows.reserve(next.size());
        for (const auto& item : next) {
            const Row* row = pointerTo(item);
            if (!places.isEmpty()) {
                if (const auto place = places.find(key(*row)); place != places.end()) {
                    *place = static_cast<int>(rows.size());
                }
            }
            rows.push_back(row);
        }
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (const QModelIndex& index : persistent) {
            const int place = places.value(key(*m_rows[static_cast<std::size_t>(index.row())]), -1);
            moved << (place < 0 ? QModelIndex() : createIndex(place, index.column()));
        }
        m_rows = std::move(rows);
        m_indexValid = false;
        changePersistentIndexList(persistent, moved);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // Moves the row at `from` so that it comes before the row now at `to` (past the
    // end for m_rows.size()).
    void moveRow(std::size_t from, std::size_t to) {
        if (to == from || to == from + 1) {
            return;
        }
        beginMoveRows({}, static_cast<int>(from), static_cast<int>(from), {}, static_cast<int>(to));
        const auto at = [this](std::size_t place) {
            return m_rows.begin() + static_cast<std::ptrdiff_t>(place);
        };
        if (to < from) {
            std::rotate(at(to), at(from), at(from + 1));
        } else {
            std::rotate(at(from), at(from + 1), at(to));
        }
        endMoveRows();
    }

    // Whether `next` holds the same ids in the same order: the usual delivery, where
    // at most some values changed.
    template <typename List>
    bool sameKeys(const List& next) const {
        if (next.size() != m_rows.size()) {
            return false;
        }
        // A row at the same address is the same row (a chunk both lists share): only
        // the others are read, which keeps a long list's rows out of the cache.
        std::size_t i = 0;
        for (const auto& row : next) {
            const Row* held = m_rows[i++];
            if (pointerTo(row) != held && keyOf(row) != key(*held)) {
                return false;
            }
        }
        return true;
    }

    static std::int64_t keyOf(const Row& row) { return key(row); }
    static std::int64_t keyOf(const Row* row) { return key(*row); }

    void rebuildIndex() const {
        m_indexValid = true;
        m_index.clear();
        m_index.reserve(static_cast<qsizetype>(m_rows.size()));
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            m_index.insert(key(*m_rows[i]), static_cast<int>(i));
        }
    }

    // Removes the rows that `next`, an ordered part of the rows, leaves out: each run
    // of them, from the end.
    void removeOrderedMissing(const std::vector<const Row*>& next) {
        std::vector<std::pair<int, int>> runs; // [first, end)
        std::size_t found = 0;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (found < next.size() && key(*m_rows[i]) == key(*next[found])) {
                ++found;
                continue;
            }
            if (!runs.empty() && runs.back().second == static_cast<int>(i)) {
                ++runs.back().second;
            } else {
                runs.emplace_back(static_cast<int>(i), static_cast<int>(i) + 1);
            }
        }
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            beginRemoveRows({}, run->first, run->second - 1);
            m_rows.erase(m_rows.begin() + run->first, m_rows.begin() + run->second);
            endRemoveRows();
        }
        m_indexValid = false;
    }

    // Removes, from the end, each run of rows whose id is not in `next`.
    void removeMissing(const std::vector<const Row*>& next) {
        QHash<std::int64_t, int> nextIds;
        nextIds.reserve(static_cast<qsizetype>(next.size()));
        for (std::size_t i = 0; i < next.size(); ++i) {
            nextIds.insert(key(*next[i]), static_cast<int>(i));
        }
        // A row stays when `next` holds its id and no row before it has that id: a faulty
        // edit may have left an id twice, and the kept rows must be one per id.
        QHash<std::int64_t, int> firstOfId;
        firstOfId.reserve(static_cast<qsizetype>(m_rows.size()));
        for (std::size_t i = m_rows.size(); i-- > 0;) {
            firstOfId.insert(key(*m_rows[i]), static_cast<int>(i));
        }
        const auto kept = [&](int row) {
            const std::int64_t id = key(*m_rows[static_cast<std::size_t>(row)]);
            return nextIds.contains(id) && firstOfId.value(id) == row;
        };
        bool removed = false;
        int end = static_cast<int>(m_rows.size());
        while (end > 0) {
            if (kept(end - 1)) {
                --end;
                continue;
            }
            int first = end - 1;
            while (first > 0 && !kept(first - 1)) {
                --first;
            }
            beginRemoveRows({}, first, end - 1);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + end);
            endRemoveRows();
            removed = true;
            end = first;
        }
        if (removed) {
            m_indexValid = false;
        }
    }

    // Puts the kept rows into the order `next` gives them, as one layout change.
    void reorderKept(const std::vector<const Row*>& next) {
        std::vector<int> order; // order[newPosition] = oldPosition
        order.reserve(m_rows.size());
        bool inOrder = true;
        for (const Row* row : next) {
            if (const auto old = rowOfKey(key(*row))) {
                inOrder = inOrder && *old == static_cast<int>(order.size());
                order.push_back(*old);
            }
        }
        if (inOrder) {
            return;
        }
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        std::vector<int> newPosition(order.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            newPosition[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
        }
        const QModelIndexList persistent = persistentIndexList();
        QModelIndexList moved;
        moved.reserve(persistent.size());
        for (const QModelIndex& index : persistent) {
            moved << createIndex(newPosition[static_cast<std::size_t>(index.row())], index.column());
        }
        std::vector<const Row*> reordered;
        reordered.reserve(m_rows.size());
        for (const int old : order) {
            reordered.push_back(m_rows[static_cast<std::size_t>(old)]);
        }
        m_rows = std::move(reordered);
        rebuildIndex();
        changePersistentIndexList(persistent, moved);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    // Inserts each run of rows whose id is new at its place in `next`.
    void insertNew(const std::vector<const Row*>& next) {
        if (next.size() == m_rows.size()) {
            return;
        }
        if (next.size() > m_rows.capacity()) {
            // Room for the files still to come, so that a new row of a long list moves
            // the rows after it rather than all of them to new memory.
            m_rows.reserve(next.size() + next.size() / 4);
        }
        std::size_t position = 0;
        while (position < next.size()) {
            if (position < m_rows.size() && key(*m_rows[position]) == key(*next[position])) {
                ++position;
                continue;
            }
            // The kept rows are in order, so the run of new rows ends where the next
            // kept row (the one now at `position`) comes in `next`.
            std::size_t end = position;
            while (end < next.size() &&
                   (position >= m_rows.size() || key(*next[end]) != key(*m_rows[position]))) {
                ++end;
            }
            beginInsertRows({}, static_cast<int>(position), static_cast<int>(end - 1));
            insertFrom(next, position, end);
            endInsertRows();
            position = end;
        }
        m_indexValid = false;
    }

    // Takes the new values of changed rows, announcing each run of them.
    void updateChanged(const std::vector<const Row*>& next) {
        const int lastColumn = columnCount() - 1;
        std::size_t position = 0;
        const auto same = [&](std::size_t at) { return m_rows[at] == next[at] || *m_rows[at] == *next[at]; };
        while (position < next.size()) {
            if (same(position)) {
                ++position;
                continue;
            }
            const std::size_t first = position;
            while (position < next.size() && !same(position)) {
                m_rows[position] = next[position];
                ++position;
            }
            if (lastColumn >= 0) {
                emit dataChanged(index(static_cast<int>(first), 0),
                                 index(static_cast<int>(position - 1), lastColumn));
            }
        }
    }

    static const Row* pointerTo(const Row* row) { return row; }
    static const Row* pointerTo(const Row& row) { return &row; }

    static const Row* rowAt(const std::vector<const Row*>& list, std::size_t index) { return list[index]; }
    static const Row* rowAt(const RowSnapshot<Row>& list, std::size_t index) { return &list[index]; }

    // Points the rows [first, end) of `next` in at `first`.
    template <typename List>
    void insertFrom(const List& next, std::size_t first, std::size_t end) {
        std::vector<const Row*> added;
        added.reserve(end - first);
        for (std::size_t i = first; i < end; ++i) {
            added.push_back(rowAt(next, i));
        }
        m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(first), added.begin(), added.end());
    }

    // The list the rows were last given as, and each row in it (or, while a delivery is
    // applied, in the list before).
    RowSnapshot<Row> m_list;
    std::vector<const Row*> m_rows;
    // Id to row, built when first asked for after a change of rows.
    mutable QHash<std::int64_t, int> m_index;
    mutable bool m_indexValid = true;
    // The version of the snapshot the rows are, or 0 after rows from elsewhere.
    std::uint64_t m_version = 0;
};

} // namespace Tessery
