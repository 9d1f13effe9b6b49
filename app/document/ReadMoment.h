#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace Tessery {

// The moment a database file is in, as marks that any write of it changes: the file's
// identity (disk and inode), its size, its modification and status-change times (the
// status change also moves when a writer sets the modification time back), its header
// (SQLite's file change counter at offset 24, which every commit in rollback-journal
// mode raises, the page count and the schema cookie among it), and the same marks of
// the journal and the write-ahead log beside it, through which another program's change
// passes. A read made without SQLite's locks takes the moment before and after: equal,
// nothing wrote the file meanwhile. The marks cost a few stats and the header, never
// the file read twice.
class ReadMoment {
public:
    // The moment of the file at `path` now; none when there is no file to read there.
    static std::optional<ReadMoment> of(const QString& path);

    friend bool operator==(const ReadMoment&, const ReadMoment&) = default;

private:
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
    std::int64_t m_size = 0;
    std::int64_t m_modified[2] = {0, 0};
    std::int64_t m_statusChanged[2] = {0, 0};
    QByteArray m_header;
    QByteArray m_companions;
};

} // namespace Tessery
