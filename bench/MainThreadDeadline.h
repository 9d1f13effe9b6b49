#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

namespace BenchSupport {

// Ends the program when the main thread has not let it go within `limit`. A benchmark
// whose main thread is held where its own time limits never run (a modal dialog nobody
// answers, a nested event loop waiting on work that never ends, a blocking wait) then
// fails, naming what it was doing, instead of sitting idle until someone stops it.
class MainThreadDeadline {
public:
    MainThreadDeadline(std::string what, std::chrono::milliseconds limit)
        : m_watch([what = std::move(what), limit, back = m_back.get_future()] {
            if (back.wait_for(limit) == std::future_status::ready) {
                return;
            }
            std::fprintf(
                stderr,
                "%s has not ended after %lld s: the main thread is held by a dialog nobody answers "
                "or by a wait that nothing ends (attach gdb for every thread's stack). Stopping.\n",
                what.c_str(),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(limit).count()));
            std::fflush(stderr);
            std::abort();
        }) {}
    ~MainThreadDeadline() {
        m_back.set_value();
        m_watch.join();
    }
    MainThreadDeadline(const MainThreadDeadline&) = delete;
    MainThreadDeadline& operator=(const MainThreadDeadline&) = delete;

private:
    std::promise<void> m_back;
    std::thread m_watch;
};

} // namespace BenchSupport
