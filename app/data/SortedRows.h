#pragma once

#include "app/data/RowSnapshot.h"
#include "app/data/SortKey.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace Tessery {

// The records of fetched rows, each with its key under `terms`.
template <typename Record>
std::pair<std::vector<Record>, std::vector<SortKey>>
recordsAndKeys(const std::vector<Platform::Sql::Row>& fetched, const std::vector<SortTerm>& terms) {
    std::pair<std::vector<Record>, std::vector<SortKey>> result;
    result.first.reserve(fetched.size());
    result.second.reserve(fetched.size());
    for (const Platform::Sql::Row& row : fetched) {
        result.first.push_back(Record::fromRow(row));
        result.second.push_back(sortKey(terms, row));
    }
    return result;
}

// The rows of an observed list, in its request's order (ties by id), each with its
// sort key, kept between commits so that the rows a commit touched can be read again
// alone and put in their places. Each new list comes as a snapshot with the edit
// from the one before, so that a table applies only the rows that changed. Used on
// the database queue only.
//
// `KeyOf` maps a row to its id (std::int64_t).
template <typename Row, typename KeyOf>
class SortedRows {
public:
    explicit SortedRows(std::vector<SortTerm> terms)
        : m_terms(std::move(terms)) {}

    // Whether the rows are known: set by a full fetch, lost by a failed splice.
    bool isSet() const { return m_set; }
    const std::vector<SortTerm>& terms() const { return m_terms; }
    const RowSnapshot<Row>& snapshot() const { return m_snapshot; }

    // Takes the rows of a full fetch, each with its key.
    const RowSnapshot<Row>& reset(std::vector<Row> rows, std::vector<SortKey> keys) {
        m_set = false;
        m_snapshot = RowSnapshot<Row>(std::move(rows));
        m_keys = std::move(keys);
        m_set = true;
        return m_snapshot;
    }

    // Puts `rows`, the present versions of the rows with `ids` (ascending) that still
    // belong to the list, in the request's order and each with its key, in place of
    // the rows with those ids. Returns the same snapshot when nothing changed.
    const RowSnapshot<Row>& splice(const std::vector<std::int64_t>& ids, std::vector<Row> rows,
                                   std::vector<SortKey> keys) {
        const std::vector<Row>& old = m_snapshot.rows();
        std::vector<std::size_t> touched; // old positions, ascending
        std::vector<std::size_t> kept;    // old positions of the untouched rows, ascending
        kept.reserve(old.size());
        for (std::size_t index = 0; index < old.size(); ++index) {
            (std::binary_search(ids.begin(), ids.end(), KeyOf{}(old[index])) ? touched : kept)
                .push_back(index);
        }
        if (touched.empty() && rows.empty()) {
            return m_snapshot;
        }
        // From here a failure leaves the keys half moved: the next list is fetched in full.
        m_set = false;
        // Each new row's place among the kept ones; the new rows come in order, so the
        // places only grow.
        std::vector<std::size_t> places(rows.size());
        std::size_t low = 0;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const std::int64_t id = KeyOf{}(rows[row]);
            std::size_t high = kept.size();
            while (low < high) {
                const std::size_t middle = low + (high - low) / 2;
                const std::size_t other = kept[middle];
                if (sortsBefore(m_terms, keys[row], id, m_keys[other], KeyOf{}(old[other]))) {
                    high = middle;
                } else {
                    low = middle + 1;
                }
            }
            places[row] = low;
        }
        auto edit = std::make_shared<RowEdit>(editFor(old, touched, rows, places));
        if (edit->removed.empty() && edit->moved.empty() && edit->inserted.empty() && edit->changed.empty()) {
            // The touched rows came back as they were, where they were: the same list, and
            // no observer needs telling.
            m_set = true;
            return m_snapshot;
        }
        std::vector<Row> next;
        std::vector<SortKey> nextKeys;
        next.reserve(kept.size() + rows.size());
        nextKeys.reserve(kept.size() + rows.size());
        std::size_t row = 0;
        for (std::size_t place = 0; place <= kept.size(); ++place) {
            for (; row < rows.size() && places[row] == place; ++row) {
                next.push_back(std::move(rows[row]));
                nextKeys.push_back(std::move(keys[row]));
            }
            if (place < kept.size()) {
                next.push_back(old[kept[place]]);
                nextKeys.push_back(std::move(m_keys[kept[place]]));
            }
        }
        m_snapshot = RowSnapshot<Row>(std::move(next), std::move(edit));
        m_keys = std::move(nextKeys);
        m_set = true;
        return m_snapshot;
    }

private:
    // The edit from `old`, whose `touched` rows went, to the list with `rows` at
    // `places` among the untouched ones.
    RowEdit editFor(const std::vector<Row>& old, const std::vector<std::size_t>& touched,
                    const std::vector<Row>& rows, const std::vector<std::size_t>& places) const {
        RowEdit edit;
        edit.from = m_snapshot.version();
        std::vector<std::pair<std::int64_t, std::size_t>> oldPlaces; // id, old position
        oldPlaces.reserve(touched.size());
        for (const std::size_t position : touched) {
            oldPlaces.emplace_back(KeyOf{}(old[position]), position);
        }
        std::sort(oldPlaces.begin(), oldPlaces.end());
        std::vector<std::int64_t> present;
        // A kept row stays in place when as many untouched rows come before it as
        // before; all such rows must also keep their order among themselves.
        std::vector<std::pair<std::size_t, std::size_t>> staying;
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const std::int64_t id = KeyOf{}(rows[row]);
            const std::size_t position = places[row] + row;
            const auto found = std::lower_bound(oldPlaces.begin(), oldPlaces.end(),
                                                std::pair<std::int64_t, std::size_t>(id, 0));
            if (found == oldPlaces.end() || found->first != id) {
                edit.inserted.push_back(position);
                continue;
            }
            present.push_back(id);
            const std::size_t from = found->second;
            const auto touchedBefore =
                std::size_t(std::lower_bound(touched.begin(), touched.end(), from) - touched.begin());
            (from - touchedBefore == places[row] ? staying : edit.moved).emplace_back(from, position);
            if (!(old[from] == rows[row])) {
                edit.changed.push_back(position);
            }
        }
        const bool inOrder = std::is_sorted(staying.begin(), staying.end());
        if (!inOrder) {
            edit.moved.insert(edit.moved.end(), staying.begin(), staying.end());
            std::sort(edit.moved.begin(), edit.moved.end(),
                      [](const auto& left, const auto& right) { return left.second < right.second; });
        }
        std::sort(present.begin(), present.end());
        for (const auto& [id, position] : oldPlaces) {
            if (!std::binary_search(present.begin(), present.end(), id)) {
                edit.removed.push_back(position);
            }
        }
        std::sort(edit.removed.begin(), edit.removed.end());
        return edit;
    }

    std::vector<SortTerm> m_terms;
    bool m_set = false;
    RowSnapshot<Row> m_snapshot;
    std::vector<SortKey> m_keys;
};

} // namespace Tessery
