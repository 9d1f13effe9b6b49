/*
 * Tells whether the calling thread plays a role, by the role's own test when it has one and
 * otherwise by the thread-local pointer that ThreadRoleScope sets and restores, so nested scopes
 * unwind in order.
 */
#include "platform/concurrency/ThreadRole.h"

#include <QCoreApplication>
#include <QThread>
#include <QtGlobal>
#include <utility>

namespace Platform {

namespace {

// The role the calling thread took last through a ThreadRoleScope.
thread_local const ThreadRole* t_role = nullptr;

bool onMainOrWithoutApplication() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app == nullptr || QThread::currentThread() == app->thread();
}

} // namespace

constinit const ThreadRole mainThread("main thread", &onMainOrWithoutApplication);

bool ThreadRole::isCurrent() const {
    return m_isCurrent != nullptr ? m_isCurrent() : t_role == this;
}

void ThreadRole::assertCurrent() const {
#ifndef QT_NO_DEBUG
    // Release builds skip this check, so assertCurrent there only informs the analysis.
    if (!isCurrent()) {
        qFatal("code that runs only on the %s was called on another thread", m_name);
    }
#endif
}

ThreadRoleScope::ThreadRoleScope(const ThreadRole& role)
    : m_previous(std::exchange(t_role, &role)) {}

ThreadRoleScope::~ThreadRoleScope() {
    t_role = m_previous;
}

} // namespace Platform
