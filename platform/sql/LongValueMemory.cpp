#include "platform/sql/LongValueMemory.h"

#include <cstdint>
#include <cstdlib>
#include <sqlite3.h>
#include <sys/mman.h>
#include <utility>

namespace Platform::Sql {

namespace {

// Each block begins with one word, as SQLite's own allocator keeps it: the size asked
// for, a multiple of 8, its lowest bit set for a block mapped on its own. The
// allocation's bytes follow.
using Header = std::uint64_t;
constexpr Header mappedBit = 1;

constexpr std::size_t hugePage = std::size_t{2} << 20;
// Smaller blocks come from malloc.
constexpr std::size_t longBlock = std::size_t{4} << 20;

std::size_t roundedUp(std::size_t bytes) {
    return (bytes + 7) & ~std::size_t{7};
}

// A mapped block's length: whole huge pages.
std::size_t mappedLength(std::size_t size) {
    return (size + sizeof(Header) + hugePage - 1) / hugePage * hugePage;
}

Header* headerOf(void* memory) {
    return static_cast<Header*>(memory) - 1;
}

std::size_t sizeIn(Header header) {
    return header & ~mappedBit;
}

// A mapping of `length` that begins on a huge page: mapped a huge page longer, and the
// ends trimmed.
void* mapAligned(std::size_t length) {
    void* mapped =
        ::mmap(nullptr, length + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) {
        return nullptr;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (address + hugePage - 1) / hugePage * hugePage;
    if (aligned > address) {
        ::munmap(mapped, aligned - address);
    }
    const std::uintptr_t end = address + length + hugePage;
    if (aligned + length < end) {
        ::munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
    }
    // Only advice: where huge pages are not given, the block fills page by page.
    ::madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

// The thread's block kept for its next (see ReusedLongValueMemory).
struct Kept {
    int scopes = 0;
    void* block = nullptr;
    std::size_t length = 0;

    void letGo() {
        if (block != nullptr) {
            ::munmap(std::exchange(block, nullptr), std::exchange(length, 0));
        }
    }
};

thread_local Kept kept;

// A block of `length` for a long value: the thread's kept one, made that long, where it
// has one.
void* mapBlock(std::size_t length) {
    if (kept.block == nullptr) {
        return mapAligned(length);
    }
    const std::size_t keptLength = std::exchange(kept.length, 0);
    void* block = std::exchange(kept.block, nullptr);
    if (keptLength == length) {
        return block;
    }
    void* moved = ::mremap(block, keptLength, length, MREMAP_MAYMOVE);
    if (moved != MAP_FAILED) {
        return moved;
    }
    ::munmap(block, keptLength);
    return mapAligned(length);
}

void* allocate(int bytes) {
    const std::size_t size = roundedUp(static_cast<std::size_t>(bytes));
    const bool mapped = size >= longBlock;
    auto* header =
        static_cast<Header*>(mapped ? mapBlock(mappedLength(size)) : std::malloc(size + sizeof(Header)));
    if (header == nullptr) {
        return nullptr;
    }
    *header = size | (mapped ? mappedBit : 0);
    return header + 1;
}

void release(void* memory) {
    if (memory == nullptr) {
        return;
    }
    Header* header = headerOf(memory);
    if ((*header & mappedBit) != 0) {
        const std::size_t length = mappedLength(sizeIn(*header));
        if (kept.scopes == 0) {
            ::munmap(header, length);
            return;
        }
        kept.letGo();
        kept.block = header;
        kept.length = length;
    } else {
        std::free(header);
    }
}

int sizeOf(void* memory) {
    return memory == nullptr ? 0 : static_cast<int>(sizeIn(*headerOf(memory)));
}

// A block grown or shrunk stays where it came from: one from malloc goes on with malloc,
// which moves a large block's pages rather than copying them, as a mapped block's are.
void* reallocate(void* memory, int bytes) {
    Header* header = headerOf(memory);
    const std::size_t size = roundedUp(static_cast<std::size_t>(bytes));
    if ((*header & mappedBit) == 0) {
        auto* moved = static_cast<Header*>(std::realloc(header, size + sizeof(Header)));
        if (moved == nullptr) {
            return nullptr;
        }
        *moved = size;
        return moved + 1;
    }
    const std::size_t before = mappedLength(sizeIn(*header));
    const std::size_t after = mappedLength(size);
    if (after != before) {
        void* moved = ::mremap(header, before, after, MREMAP_MAYMOVE);
        if (moved == MAP_FAILED) {
            return nullptr;
        }
        header = static_cast<Header*>(moved);
    }
    *header = size | mappedBit;
    return header + 1;
}

int roundUp(int bytes) {
    return static_cast<int>(roundedUp(static_cast<std::size_t>(bytes)));
}

int start(void*) {
    return SQLITE_OK;
}

void stop(void*) {}

} // namespace

ReusedLongValueMemory::ReusedLongValueMemory() {
    ++kept.scopes;
}

ReusedLongValueMemory::~ReusedLongValueMemory() {
    if (--kept.scopes == 0) {
        kept.letGo();
    }
}

void useLongValueMemory() {
    static const sqlite3_mem_methods methods{&allocate, &release, &reallocate, &sizeOf,
                                             &roundUp,  &start,   &stop,       nullptr};
    sqlite3_config(SQLITE_CONFIG_MALLOC, &methods);
}

} // namespace Platform::Sql
