#pragma once

namespace Platform::Sql {

// Has SQLite keep each block of several MiB it allocates (a long text or blob read whole)
// in memory of its own, taken in huge pages where the system gives them: filling 100 MiB
// of fresh memory page by page costs several times the read itself. Takes effect only
// before the library starts, as the first connection opens.
void useLongValueMemory();

// While one lives on a thread, a block of several MiB that SQLite lets go of there is
// kept for the next it takes there (one at a time), rather than mapped afresh: a read
// that loads one long value after another, as an index entry's row and then its key, fills
// fresh memory once. What is kept goes as the last one on the thread ends.
class ReusedLongValueMemory {
public:
    ReusedLongValueMemory();
    ~ReusedLongValueMemory();
    ReusedLongValueMemory(const ReusedLongValueMemory&) = delete;
    ReusedLongValueMemory& operator=(const ReusedLongValueMemory&) = delete;
};

} // namespace Platform::Sql
