#pragma once

#include "app/data/queries/RowSnapshot.h"
#include "app/data/queries/SortKey.h"

#include <QHash>
#include <algorithm>
#include <cstdint>
#include <iterator>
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
// The rows lie in the snapshot's chunks and the keys in chunks alike, with an index
// from id to chunk, so that a splice of a few rows rebuilds only the chunks those
// rows leave or enter and the next snapshot shares every other chunk with the last.
//
// `KeyOf` maps a row to its id (std::int64_t).
template <typename Row, typename KeyOf>
class SortedRows {
public:
    // The rows of each chunk a full fetch makes, the most a rebuilt chunk keeps before
    // it is split, and the fewest before it joins its neighbour.
    static constexpr std::size_t chunkRows = 512;
    static constexpr std::size_t maximumChunkRows = 1024;
    static constexpr std::size_t minimumChunkRows = 128;

    explicit SortedRows(std::vector<SortTerm> terms)
        : m_terms(std::move(terms)) {}

    // Whether the rows are known: set by a full fetch, lost by a failed splice.
    bool isSet() const { return m_set; }
    const std::vector<SortTerm>& terms() const { return m_terms; }
    const RowSnapshot<Row>& snapshot() const { return m_snapshot; }

    // Takes the rows of a full fetch, each with its key.
    const RowSnapshot<Row>& reset(std::vector<Row> rows, std::vector<SortKey> keys) {
        m_set = false;
        m_index.clear();
        m_indexed = false;
        std::vector<Piece> pieces;
        pieces.reserve(rows.size() / chunkRows + 1);
        for (std::size_t first = 0; first < rows.size(); first += chunkRows) {
            const std::size_t end = std::min(first + chunkRows, rows.size());
            Piece& piece = pieces.emplace_back();
            piece.rows.reserve(end - first);
            piece.keys.reserve((end - first) * width());
            for (std::size_t row = first; row < end; ++row) {
                piece.rows.push_back(std::move(rows[row]));
                appendKey(piece.keys, std::move(keys[row]));
            }
        }
        install(std::move(pieces), {});
        m_set = true;
        return m_snapshot;
    }

    // Puts `rows`, the present versions of the rows with `ids` (ascending) that still
    // belong to the list, in the request's order and each with its key, in place of
    // the rows with those ids. Returns the same snapshot when nothing changed.
    const RowSnapshot<Row>& splice(const std::vector<std::int64_t>& ids, std::vector<Row> rows,
                                   std::vector<SortKey> keys) {
        const RowSnapshot<Row>& old = m_snapshot;
        std::vector<std::size_t> touched = touchedPositions(ids); // old positions, ascending
        if (touched.empty() && rows.empty()) {
            return m_snapshot;
        }
        // From here a failure leaves the keys half moved: the next list is fetched in full.
        m_set = false;
        const auto touchedBefore = [&](std::size_t position) {
            return std::size_t(std::lower_bound(touched.begin(), touched.end(), position) - touched.begin());
        };
        // Each new row's place among the untouched ones: the old rows before it (all
        // of them, touched ones too, are in order by their old keys) less the touched.
        std::vector<std::size_t> places(rows.size());
        for (std::size_t row = 0; row < rows.size(); ++row) {
            const std::size_t position = oldRowsBefore(keys[row].data(), KeyOf{}(rows[row]));
            places[row] = position - touchedBefore(position);
        }
        auto edit = std::make_shared<RowEdit>(editFor(old, touched, rows, places));
        if (edit->removed.empty() && edit->moved.empty() && edit->inserted.empty() && edit->changed.empty()) {
            // The touched rows came back as they were, where they were: the same list, and
            // no observer needs telling.
            m_set = true;
            return m_snapshot;
        }
        std::vector<Piece> pieces = piecesAfter(touched, std::move(rows), std::move(keys), places);
        for (const std::size_t position : edit->removed) {
            m_index.remove(KeyOf{}(old[position]));
        }
        install(std::move(pieces), std::move(edit));
        m_set = true;
        return m_snapshot;
    }

private:
    using Chunk = typename RowSnapshot<Row>::Chunk;
    using Values = std::vector<Platform::Sql::DatabaseValue>;

    // A chunk of the next list: one of the last, or rows put together anew.
    struct Piece {
        Chunk shared;
        std::vector<Row> rows;
        // Each row's key, one value per term.
        Values keys;

        std::size_t size() const { return shared ? shared->size() : rows.size(); }
        bool isNew() const { return !shared; }
        // Makes the rows its own, to change them.
        void open() {
            if (shared) {
                rows.assign(shared->begin(), shared->end());
                shared.reset();
            }
        }
    };

    // The chunks of the list with its `touched` rows gone and `rows` at `places` among
    // the untouched ones: the chunks none of them leave or enter as they were, the
    // others put together anew.
    std::vector<Piece> piecesAfter(const std::vector<std::size_t>& touched, std::vector<Row> rows,
                                   std::vector<SortKey> keys, const std::vector<std::size_t>& places) {
        const auto touchedBefore = [&](std::size_t position) {
            return std::size_t(std::lower_bound(touched.begin(), touched.end(), position) - touched.begin());
        };
        const std::vector<Chunk>& chunks = m_snapshot.chunks();
        // Each chunk's first untouched row among all untouched rows, and the end.
        std::vector<std::size_t> keptStarts(chunks.size() + 1);
        std::vector<bool> rebuilt(chunks.size());
        for (std::size_t chunk = 0; chunk <= chunks.size(); ++chunk) {
            const std::size_t start =
                chunk < chunks.size() ? m_snapshot.chunkStart(chunk) : m_snapshot.size();
            keptStarts[chunk] = start - touchedBefore(start);
        }
        for (const std::size_t position : touched) {
            rebuilt[m_snapshot.chunkOf(position)] = true;
        }
        // The chunk each new row joins: one whose untouched rows reach its place, and
        // of those at a chunk's edge, one rebuilt anyway. The chunks only grow with the
        // places, so each chunk's new rows are a run.
        std::vector<std::size_t> owners(rows.size());
        for (std::size_t row = 0; row < rows.size() && !chunks.empty(); ++row) {
            const std::size_t place = places[row];
            std::size_t owner =
                std::size_t(std::upper_bound(keptStarts.begin(), keptStarts.end() - 1, place) -
                            keptStarts.begin()) -
                1;
            for (std::size_t candidate = owner; candidate > 0 && keptStarts[candidate] == place;
                 --candidate) {
                if (rebuilt[candidate - 1] && !rebuilt[owner]) {
                    owner = candidate - 1;
                    break;
                }
            }
            owners[row] = owner;
        }
        for (std::size_t row = 0; row < rows.size() && !chunks.empty(); ++row) {
            rebuilt[owners[row]] = true;
        }
        std::vector<Piece> pieces;
        pieces.reserve(chunks.size() + 1);
        if (chunks.empty()) {
            Piece& piece = pieces.emplace_back();
            for (std::size_t row = 0; row < rows.size(); ++row) {
                piece.rows.push_back(std::move(rows[row]));
                appendKey(piece.keys, std::move(keys[row]));
            }
        }
        std::size_t nextRow = 0;
        std::size_t nextTouched = 0;
        for (std::size_t chunk = 0; chunk < chunks.size(); ++chunk) {
            Piece& piece = pieces.emplace_back();
            std::vector<Platform::Sql::DatabaseValue>& oldKeys = m_keys[chunk];
            if (!rebuilt[chunk]) {
                piece.shared = chunks[chunk];
                piece.keys = std::move(oldKeys);
                continue;
            }
            const std::vector<Row>& oldRows = *chunks[chunk];
            const std::size_t start = m_snapshot.chunkStart(chunk);
            const auto addNewRowsUpTo = [&](std::size_t place) {
                for (; nextRow < rows.size() && owners[nextRow] == chunk && places[nextRow] <= place;
                     ++nextRow) {
                    piece.rows.push_back(std::move(rows[nextRow]));
                    appendKey(piece.keys, std::move(keys[nextRow]));
                }
            };
            std::size_t place = keptStarts[chunk];
            for (std::size_t offset = 0; offset < oldRows.size(); ++offset) {
                if (nextTouched < touched.size() && touched[nextTouched] == start + offset) {
                    ++nextTouched;
                    continue;
                }
                addNewRowsUpTo(place);
                piece.rows.push_back(oldRows[offset]);
                const auto key = oldKeys.begin() + std::ptrdiff_t(offset * width());
                piece.keys.insert(piece.keys.end(), std::make_move_iterator(key),
                                  std::make_move_iterator(key + std::ptrdiff_t(width())));
                ++place;
            }
            addNewRowsUpTo(place);
        }
        return pieces;
    }

    std::size_t width() const { return m_terms.size(); }

    static void appendKey(Values& keys, SortKey key) {
        keys.insert(keys.end(), std::make_move_iterator(key.begin()), std::make_move_iterator(key.end()));
    }

    // Makes `pieces` the list, new pieces that grew too small joined to a neighbour and
    // those that grew too large split, and the index pointed at the new chunks.
    void install(std::vector<Piece> pieces, std::shared_ptr<const RowEdit> edit) {
        std::vector<Piece> joined;
        joined.reserve(pieces.size());
        for (Piece& piece : pieces) {
            if (piece.size() == 0) {
                continue;
            }
            if (!joined.empty() && (piece.isNew() || joined.back().isNew()) &&
                (piece.size() < minimumChunkRows || joined.back().size() < minimumChunkRows)) {
                Piece& last = joined.back();
                last.open();
                piece.open();
                last.rows.insert(last.rows.end(), std::make_move_iterator(piece.rows.begin()),
                                 std::make_move_iterator(piece.rows.end()));
                last.keys.insert(last.keys.end(), std::make_move_iterator(piece.keys.begin()),
                                 std::make_move_iterator(piece.keys.end()));
                continue;
            }
            joined.push_back(std::move(piece));
        }
        std::vector<Chunk> chunks;
        std::vector<Values> keys;
        chunks.reserve(joined.size() + 1);
        keys.reserve(joined.size() + 1);
        for (Piece& piece : joined) {
            if (!piece.isNew()) {
                chunks.push_back(std::move(piece.shared));
                keys.push_back(std::move(piece.keys));
                continue;
            }
            const std::size_t size = piece.rows.size();
            const std::size_t parts = size > maximumChunkRows ? (size + chunkRows - 1) / chunkRows : 1;
            for (std::size_t part = 0; part < parts; ++part) {
                const std::size_t first = size * part / parts;
                const std::size_t end = size * (part + 1) / parts;
                std::vector<Row> rows;
                rows.reserve(end - first);
                rows.insert(rows.end(), std::make_move_iterator(piece.rows.begin() + std::ptrdiff_t(first)),
                            std::make_move_iterator(piece.rows.begin() + std::ptrdiff_t(end)));
                const auto chunk = std::make_shared<const std::vector<Row>>(std::move(rows));
                if (m_indexed) {
                    for (const Row& row : *chunk) {
                        m_index.insert(KeyOf{}(row), chunk.get());
                    }
                }
                chunks.push_back(chunk);
                keys.emplace_back(
                    std::make_move_iterator(piece.keys.begin() + std::ptrdiff_t(first * width())),
                    std::make_move_iterator(piece.keys.begin() + std::ptrdiff_t(end * width())));
            }
        }
        m_snapshot = RowSnapshot<Row>(std::move(chunks), std::move(edit));
        m_keys = std::move(keys);
    }

    void buildIndex() {
        m_index.clear();
        m_index.reserve(qsizetype(m_snapshot.size()));
        for (const Chunk& chunk : m_snapshot.chunks()) {
            for (const Row& row : *chunk) {
                m_index.insert(KeyOf{}(row), chunk.get());
            }
        }
        m_indexed = true;
    }

    // The positions of the rows with `ids` (ascending), ascending: each id's chunk from
    // the index, then each such chunk read once.
    std::vector<std::size_t> touchedPositions(const std::vector<std::int64_t>& ids, bool freshIndex = false) {
        if (ids.empty() || m_snapshot.empty()) {
            return {};
        }
        if (!m_indexed) {
            buildIndex();
        }
        const std::vector<Chunk>& chunks = m_snapshot.chunks();
        std::vector<std::pair<const void*, std::size_t>> ordinals; // chunk, its index
        ordinals.reserve(chunks.size());
        for (std::size_t chunk = 0; chunk < chunks.size(); ++chunk) {
            ordinals.emplace_back(chunks[chunk].get(), chunk);
        }
        std::sort(ordinals.begin(), ordinals.end());
        std::vector<std::size_t> touchedChunks;
        std::size_t indexed = 0;
        for (const std::int64_t id : ids) {
            const auto found = m_index.constFind(id);
            if (found == m_index.constEnd()) {
                continue;
            }
            ++indexed;
            const auto ordinal = std::lower_bound(ordinals.begin(), ordinals.end(),
                                                  std::pair<const void*, std::size_t>(*found, 0));
            if (ordinal == ordinals.end() || ordinal->first != *found) {
                break;
            }
            touchedChunks.push_back(ordinal->second);
        }
        std::sort(touchedChunks.begin(), touchedChunks.end());
        touchedChunks.erase(std::unique(touchedChunks.begin(), touchedChunks.end()), touchedChunks.end());
        std::vector<std::size_t> touched;
        touched.reserve(indexed);
        for (const std::size_t chunk : touchedChunks) {
            const std::vector<Row>& rows = *chunks[chunk];
            const std::size_t start = m_snapshot.chunkStart(chunk);
            for (std::size_t offset = 0; offset < rows.size(); ++offset) {
                if (std::binary_search(ids.begin(), ids.end(), KeyOf{}(rows[offset]))) {
                    touched.push_back(start + offset);
                }
            }
        }
        if (touched.size() != indexed && !freshIndex) {
            // An index out of step with the rows, which only a fault gives: built anew.
            buildIndex();
            return touchedPositions(ids, true);
        }
        return touched;
    }

    // How many rows of the list sort before the row with `key` and `id`.
    std::size_t oldRowsBefore(const Platform::Sql::DatabaseValue* key, std::int64_t id) const {
        const std::vector<Chunk>& chunks = m_snapshot.chunks();
        const auto before = [&](std::size_t chunk, std::size_t offset) {
            return sortsBefore(m_terms, m_keys[chunk].data() + offset * width(),
                               KeyOf{}((*chunks[chunk])[offset]), key, id);
        };
        // The first chunk whose last row does not come before; then its first such row.
        std::size_t low = 0;
        std::size_t high = chunks.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (before(middle, chunks[middle]->size() - 1)) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        if (low == chunks.size()) {
            return m_snapshot.size();
        }
        const std::size_t chunk = low;
        low = 0;
        high = chunks[chunk]->size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (before(chunk, middle)) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return m_snapshot.chunkStart(chunk) + low;
    }

    // The edit from `old`, whose `touched` rows went, to the list with `rows` at
    // `places` among the untouched ones.
    RowEdit editFor(const RowSnapshot<Row>& old, const std::vector<std::size_t>& touched,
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
    // Each chunk's keys.
    std::vector<Values> m_keys;
    // Each row's chunk, by id; built at the first splice after a full fetch.
    QHash<std::int64_t, const void*> m_index;
    bool m_indexed = false;
};

} // namespace Tessery
