// Preloaded into a started `tessery` by the first window's benchmark (LD_PRELOAD): writes
// each stretch in which the main thread ran without polling for events, as GLib's event
// loop polls at every turn, to the file TESSERY_LOOP_SPY names. A line is "first <ns>" for
// the main thread's first turn, then "stretch <from ns> <to ns>" for each stretch of 2 ms or
// more, on the steady clock. Other polls of one descriptor (a synchronous X request, a
// socket's wait) are part of the stretch they wait in.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

using Poll = int (*)(pollfd*, nfds_t, int);

long long now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return time.tv_sec * 1'000'000'000LL + time.tv_nsec;
}

constexpr long long shortest = 2'000'000;

int output = -2;
long long lastReturn = 0;

void note(const char* format, long long first, long long second = 0) {
    if (output == -2) {
        const char* path = std::getenv("TESSERY_LOOP_SPY");
        output = path != nullptr ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600) : -1;
    }
    if (output >= 0) {
        char line[96];
        const int length = std::snprintf(line, sizeof(line), format, first, second);
        if (length > 0) {
            (void)::write(output, line, std::size_t(length));
        }
    }
}

} // namespace

extern "C" int poll(pollfd* descriptors, nfds_t count, int timeout) {
    static const auto real = reinterpret_cast<Poll>(dlsym(RTLD_NEXT, "poll"));
    const bool loopTurn = count >= 2 && ::syscall(SYS_gettid) == ::getpid();
    if (loopTurn) {
        const long long entered = now();
        if (lastReturn == 0) {
            note("first %lld\n", entered);
        } else if (entered - lastReturn >= shortest) {
            note("stretch %lld %lld\n", lastReturn, entered);
        }
    }
    const int result = real(descriptors, count, timeout);
    if (loopTurn) {
        const int saved = errno;
        lastReturn = now();
        errno = saved;
    }
    return result;
}
