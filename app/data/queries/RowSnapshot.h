#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace Tessery {

// How one list of keyed rows became the next: the rows that went, the kept rows that
// changed places, the new rows and the kept rows whose values changed. Rows in none
// of them are the same rows with the same values, in the same order among
// themselves. Positions are indexes into the list before (`removed`, the first of
// `moved`) or after (the rest); each list is ascending (`moved` by its second).
struct RowEdit {
    // The version of the list the edit starts from.
    std::uint64_t from = 0;
    std::vector<std::size_t> removed;
    std::vector<std::pair<std::size_t, std::size_t>> moved;
    std::vector<std::size_t> inserted;
    // Moved rows whose values changed are here too.
    std::vector<std::size_t> changed;
};

namespace detail {
// A version no list has had yet; never 0.
std::uint64_t nextRowSnapshotVersion();
} // namespace detail

// An immutable list of rows, shared by its copies so that it passes between threads
// and observers without copying its rows, with the edit that made it from the list
// it follows, when the one who made it knows. Compared by its rows alone.
//
// The rows lie in chunks, each an immutable run of consecutive rows that the lists
// made from one another share wherever an edit left it alone: a list made by changing
// a few rows of a long one holds new chunks only where those rows are. A row's address
// stays the same in every list that shares its chunk.
template <typename Row>
class RowSnapshot {
public:
    using value_type = Row;
    using Chunk = std::shared_ptr<const std::vector<Row>>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Row;
        using difference_type = std::ptrdiff_t;
        using pointer = const Row*;
        using reference = const Row&;

        const_iterator() = default;

        reference operator*() const { return (*(*m_chunks)[m_chunk])[m_offset]; }
        pointer operator->() const { return &**this; }
        const_iterator& operator++() {
            if (++m_offset == (*m_chunks)[m_chunk]->size()) {
                ++m_chunk;
                m_offset = 0;
            }
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        friend bool operator==(const const_iterator& left, const const_iterator& right) {
            return left.m_chunk == right.m_chunk && left.m_offset == right.m_offset;
        }

    private:
        friend class RowSnapshot;
        const_iterator(const std::vector<Chunk>* chunks, std::size_t chunk)
            : m_chunks(chunks)
            , m_chunk(chunk) {}

        const std::vector<Chunk>* m_chunks = nullptr;
        std::size_t m_chunk = 0;
        std::size_t m_offset = 0;
    };
    using iterator = const_iterator;

    RowSnapshot()
        : RowSnapshot(std::vector<Chunk>{}) {}
    // One chunk of `rows`.
    explicit RowSnapshot(std::vector<Row> rows, std::shared_ptr<const RowEdit> edit = {})
        : RowSnapshot(std::make_shared<const std::vector<Row>>(std::move(rows)), std::move(edit)) {}
    // One chunk that is the list `rows`, held rather than copied.
    explicit RowSnapshot(Chunk rows, std::shared_ptr<const RowEdit> edit = {})
        : RowSnapshot(std::vector<Chunk>{std::move(rows)}, std::move(edit)) {}
    // The rows of `chunks` in order; empty chunks are left out.
    explicit RowSnapshot(std::vector<Chunk> chunks, std::shared_ptr<const RowEdit> edit = {})
        : m_layout(makeLayout(std::move(chunks)))
        , m_version(detail::nextRowSnapshotVersion())
        , m_edit(std::move(edit)) {}

    // Unique to this list (and its copies).
    std::uint64_t version() const { return m_version; }
    // The edit from the list of version `edit()->from`, or null.
    const RowEdit* edit() const { return m_edit.get(); }

    std::size_t size() const { return m_layout->ends.empty() ? 0 : m_layout->ends.back(); }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return {&m_layout->chunks, 0}; }
    const_iterator end() const { return {&m_layout->chunks, m_layout->chunks.size()}; }
    const Row& operator[](std::size_t index) const {
        const std::size_t chunk = chunkOf(index);
        return (*m_layout->chunks[chunk])[index - chunkStart(chunk)];
    }
    const Row& front() const { return m_layout->chunks.front()->front(); }
    const Row& back() const { return m_layout->chunks.back()->back(); }

    // The chunks, none empty, in order.
    const std::vector<Chunk>& chunks() const { return m_layout->chunks; }
    // The index of the first row of chunk `chunk`.
    std::size_t chunkStart(std::size_t chunk) const { return chunk == 0 ? 0 : m_layout->ends[chunk - 1]; }
    // The chunk that holds the row at `index` (< size()).
    std::size_t chunkOf(std::size_t index) const {
        return std::size_t(std::upper_bound(m_layout->ends.begin(), m_layout->ends.end(), index) -
                           m_layout->ends.begin());
    }

    // A copy of the rows as one list.
    std::vector<Row> toVector() const {
        std::vector<Row> rows;
        rows.reserve(size());
        for (const Chunk& chunk : m_layout->chunks) {
            rows.insert(rows.end(), chunk->begin(), chunk->end());
        }
        return rows;
    }

    friend bool operator==(const RowSnapshot& left, const RowSnapshot& right) {
        return left.m_layout == right.m_layout ||
               (left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin()));
    }
    friend bool operator==(const RowSnapshot& left, const std::vector<Row>& right) {
        return left.size() == right.size() && std::equal(left.begin(), left.end(), right.begin());
    }

private:
    struct Layout {
        std::vector<Chunk> chunks;
        // Each chunk's end: the index after its last row.
        std::vector<std::size_t> ends;
    };

    static std::shared_ptr<const Layout> makeLayout(std::vector<Chunk> chunks) {
        auto layout = std::make_shared<Layout>();
        layout->chunks.reserve(chunks.size());
        layout->ends.reserve(chunks.size());
        std::size_t end = 0;
        for (Chunk& chunk : chunks) {
            if (chunk && !chunk->empty()) {
                end += chunk->size();
                layout->chunks.push_back(std::move(chunk));
                layout->ends.push_back(end);
            }
        }
        return layout;
    }

    std::shared_ptr<const Layout> m_layout;
    std::uint64_t m_version;
    std::shared_ptr<const RowEdit> m_edit;
};

} // namespace Tessery
