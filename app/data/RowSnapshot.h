#pragma once

#include <cstddef>
#include <cstdint>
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
template <typename Row>
class RowSnapshot {
public:
    using value_type = Row;
    using const_iterator = typename std::vector<Row>::const_iterator;
    using iterator = const_iterator;

    RowSnapshot()
        : RowSnapshot(std::vector<Row>{}) {}
    explicit RowSnapshot(std::vector<Row> rows, std::shared_ptr<const RowEdit> edit = {})
        : m_rows(std::make_shared<const std::vector<Row>>(std::move(rows)))
        , m_version(detail::nextRowSnapshotVersion())
        , m_edit(std::move(edit)) {}

    const std::vector<Row>& rows() const { return *m_rows; }
    // The rows as shared by the snapshot's copies, to keep beyond the snapshot.
    const std::shared_ptr<const std::vector<Row>>& sharedRows() const { return m_rows; }
    // Unique to this list (and its copies).
    std::uint64_t version() const { return m_version; }
    // The edit from the list of version `edit()->from`, or null.
    const RowEdit* edit() const { return m_edit.get(); }

    std::size_t size() const { return m_rows->size(); }
    bool empty() const { return m_rows->empty(); }
    const_iterator begin() const { return m_rows->begin(); }
    const_iterator end() const { return m_rows->end(); }
    const Row& operator[](std::size_t index) const { return (*m_rows)[index]; }
    const Row& front() const { return m_rows->front(); }
    const Row& back() const { return m_rows->back(); }

    friend bool operator==(const RowSnapshot& left, const RowSnapshot& right) {
        return left.m_rows == right.m_rows || *left.m_rows == *right.m_rows;
    }
    friend bool operator==(const RowSnapshot& left, const std::vector<Row>& right) {
        return *left.m_rows == right;
    }

private:
    std::shared_ptr<const std::vector<Row>> m_rows;
    std::uint64_t m_version;
    std::shared_ptr<const RowEdit> m_edit;
};

} // namespace Tessery
