#pragma once

#include <QSemaphore>
#include <QThreadPool>
#include <atomic>

namespace Testing {

// Keeps every thread of Qt's global pool busy until it goes, as long tasks would: what is
// handed to that pool meanwhile waits. A held thread gives up after `limitMs`, so that
// a test whose code waits on the pool fails instead of hanging; held() tells whether
// every thread is held still.
class HeldGlobalPool {
public:
    explicit HeldGlobalPool(int limitMs = 20000)
        : m_threads(QThreadPool::globalInstance()->maxThreadCount()) {
        for (int thread = 0; thread < m_threads; ++thread) {
            QThreadPool::globalInstance()->start([this, limitMs] {
                m_started.release();
                if (!m_release.tryAcquire(1, limitMs)) {
                    m_gaveUp = true;
                }
            });
        }
        m_started.acquire(m_threads);
    }
    ~HeldGlobalPool() {
        m_release.release(m_threads);
        QThreadPool::globalInstance()->waitForDone();
    }

    HeldGlobalPool(const HeldGlobalPool&) = delete;
    HeldGlobalPool& operator=(const HeldGlobalPool&) = delete;

    bool held() const { return !m_gaveUp; }

private:
    const int m_threads;
    QSemaphore m_started;
    QSemaphore m_release;
    // Written by a held thread that gives up; read by the test.
    std::atomic<bool> m_gaveUp{false};
};

} // namespace Testing
