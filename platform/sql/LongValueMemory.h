#pragma once

namespace Platform::Sql {

// Has SQLite keep each block of several MiB it allocates (a long text or blob read whole)
// in memory of its own, taken in huge pages where the system gives them: filling 100 MiB
// of fresh memory page by page costs several times the read itself. Takes effect only
// before the library starts, as the first connection opens.
void useLongValueMemory();

} // namespace Platform::Sql
