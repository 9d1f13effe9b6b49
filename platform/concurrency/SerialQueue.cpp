/*
 * Runs tasks one at a time on a thread of its own: post appends under the mutex and wakes that
 * thread, run takes the front task and calls it without the lock, and the destructor sets the
 * stopping flag so run empties the queue before it returns.
 */
#include "platform/concurrency/SerialQueue.h"

#include "platform/concurrency/MutexLocker.h"

#include <QDebug>
#include <pthread.h>

namespace Platform {

namespace {
// Set only by run, so it is non-null only on a queue's own thread, which is how isCurrent and sync
// tell it apart.
thread_local SerialQueue* currentQueue = nullptr;
}

SerialQueue::SerialQueue(QString name)
    : m_name(std::move(name)) {
    m_thread = std::thread([this] { run(); });
}

SerialQueue::~SerialQueue() {
    {
        MutexLocker lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notifyAll();
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // Destroyed by one of its own tasks: the thread cannot join itself.
        m_thread.detach();
    } else {
        m_thread.join();
    }
}

void SerialQueue::async(std::function<void()> task) {
    post(std::move(task));
}

void SerialQueue::post(std::function<void()> task) {
    {
        MutexLocker lock(m_mutex);
        m_tasks.push_back(std::move(task));
    }
    m_wake.notifyOne();
}

bool SerialQueue::isCurrent() const {
    return currentQueue == this;
}

SerialQueue* SerialQueue::current() {
    return currentQueue;
}

void SerialQueue::run() {
    // Thread names are limited to 15 bytes.
    pthread_setname_np(pthread_self(), m_name.left(15).toUtf8().constData());
    currentQueue = this;
    for (;;) {
        std::function<void()> task;
        {
            MutexLocker lock(m_mutex);
            while (!m_stopping && m_tasks.empty()) {
                m_wake.wait(m_mutex);
            }
            // The queue is empty here only when stopping, so tasks posted before destruction still
            // run first.
            if (m_tasks.empty()) {
                break;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        try {
            // Called without the lock, so a task may post further tasks; what it throws is logged
            // and the next task runs.
            task();
        } catch (const std::exception& error) {
            qCritical("Uncaught exception on queue %s: %s", qPrintable(m_name), error.what());
        } catch (...) {
            qCritical("Uncaught exception on queue %s", qPrintable(m_name));
        }
    }
    currentQueue = nullptr;
}

} // namespace Platform
