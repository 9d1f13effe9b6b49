#include "platform/concurrency/FreedMemory.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <thread>

namespace {

constexpr std::size_t mebibyte = 1024 * 1024;

// The sanitizers bring allocators of their own, which glibc's settings and figures do
// not describe.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool ownAllocator = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool ownAllocator = true;
#else
constexpr bool ownAllocator = false;
#endif
#else
constexpr bool ownAllocator = false;
#endif

std::size_t mappedBytes() {
    return ::mallinfo2().hblkhd;
}

// A long list let go of, then a shorter one read on another thread and let go of in turn,
// as a file table's lists come one after another: the shorter one goes back to the
// system as it is freed, as the first one did, rather than staying in that thread's arena.
TEST(FreedMemory, AListAllocatedAfterALongerOneWentGoesBackWhenFreed) {
    if (ownAllocator) {
        GTEST_SKIP() << "the sanitizer's allocator is not glibc's";
    }
    Platform::keepAllocatorThresholdsFixed();
    {
        const auto longer = std::make_unique<char[]>(24 * mebibyte);
        ASSERT_EQ(longer[24 * mebibyte - 1], 0);
    }
    for (const std::size_t size : {2 * mebibyte, 512 * std::size_t(1024)}) {
        SCOPED_TRACE(size);
        std::size_t before = 0;
        std::size_t held = 0;
        std::size_t after = 0;
        std::thread([&] {
            before = mappedBytes();
            auto list = std::make_unique<char[]>(size);
            held = mappedBytes();
            list.reset();
            after = mappedBytes();
        }).join();
        EXPECT_GE(held, before + size);
        EXPECT_EQ(after, before);
    }
}

} // namespace
