#pragma once

#include "app/data/RowSnapshot.h"

#include <cstddef>
#include <vector>

namespace Tessery {

// The rows of a list while an edit turns it into the next one, kept as runs of
// consecutive rows of the two lists: each step costs in proportion to the number of
// runs, which a small edit keeps small, never to the number of rows. Starts as the
// list before, whole.
template <typename Row>
class RowRuns {
public:
    RowRuns(RowSnapshot<Row> before, RowSnapshot<Row> after)
        : m_before(std::move(before))
        , m_after(std::move(after))
        , m_size(m_before.size()) {
        if (m_size > 0) {
            m_runs.push_back({false, 0, m_size});
        }
    }

    std::size_t size() const { return m_size; }

    const Row& operator[](std::size_t index) const {
        for (const Run& run : m_runs) {
            if (index < run.length) {
                return (run.after ? m_after : m_before)[run.start + index];
            }
            index -= run.length;
        }
        return m_after[index];
    }

    // The rows [first, last] go.
    void erase(std::size_t first, std::size_t last) {
        const std::size_t from = splitAt(first);
        const std::size_t to = splitAt(last + 1);
        m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(from),
                     m_runs.begin() + static_cast<std::ptrdiff_t>(to));
        m_size -= last + 1 - first;
    }

    // The rows [first, end) of the list after come in at `first`.
    void insert(std::size_t first, std::size_t end) {
        const std::size_t at = splitAt(first);
        m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(at), Run{true, first, end - first});
        m_size += end - first;
    }

    // The rows [first, last] become the rows at the same places of the list after.
    void replace(std::size_t first, std::size_t last) {
        erase(first, last);
        insert(first, last + 1);
    }

    // The row at `from` goes before the row now at `to` (past the end for size()).
    void move(std::size_t from, std::size_t to) {
        const std::size_t at = splitAt(from);
        splitAt(from + 1);
        const Run moved = m_runs[at];
        m_runs.erase(m_runs.begin() + static_cast<std::ptrdiff_t>(at));
        const std::size_t into = splitAt(to > from ? to - 1 : to);
        m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(into), moved);
    }

    // Whether the rows are the list after, as far as the runs' ends tell: as many rows,
    // each run of the list after in its own place, and each run of the list before where
    // its first and last ids are in the list after (a run is consecutive rows of the list
    // before, which a sound edit keeps together). `keyOf` gives a row's id.
    template <typename KeyOf>
    bool leadToAfter(KeyOf&& keyOf) const {
        if (m_size != m_after.size()) {
            return false;
        }
        std::size_t place = 0;
        for (const Run& run : m_runs) {
            if (run.after) {
                if (run.start != place) {
                    return false;
                }
            } else if (keyOf(m_before[run.start]) != keyOf(m_after[place]) ||
                       keyOf(m_before[run.start + run.length - 1]) !=
                           keyOf(m_after[place + run.length - 1])) {
                return false;
            }
            place += run.length;
        }
        return true;
    }

private:
    struct Run {
        bool after;
        std::size_t start;
        std::size_t length;
    };

    // The index of the run that starts at row `place` (the number of runs at the end),
    // splitting the run that holds it.
    std::size_t splitAt(std::size_t place) {
        std::size_t start = 0;
        for (std::size_t index = 0; index < m_runs.size(); ++index) {
            Run& run = m_runs[index];
            if (place == start) {
                return index;
            }
            if (place < start + run.length) {
                const std::size_t head = place - start;
                const Run tail{run.after, run.start + head, run.length - head};
                run.length = head;
                m_runs.insert(m_runs.begin() + static_cast<std::ptrdiff_t>(index) + 1, tail);
                return index + 1;
            }
            start += run.length;
        }
        return m_runs.size();
    }

    RowSnapshot<Row> m_before;
    RowSnapshot<Row> m_after;
    std::vector<Run> m_runs;
    std::size_t m_size;
};

} // namespace Tessery
