/*
 * Runs one capture-folder comparison on its own task, then hands out the comparison's added and
 * changed files in batches for writing. takeComparison polls the result without blocking and turns
 * it into a list of files, but only once. take and written then walk that list in turns, and
 * leavesOut drops any file whose fate was settled meanwhile by a rescan, a settled existence or a
 * metadata read. Callers call takeComparison until it reports compared, and only then call take
 * and written.
 */
#include "app/live/CatchUpRun.h"

#include "platform/concurrency/MutexLocker.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace Tessery {

namespace {

Platform::Mutex comparedHookMutex;
std::function<void()> comparedHook GUARDED_BY(comparedHookMutex);

} // namespace

void CatchUpRun::setComparedHookForTesting(std::function<void()> hook) {
    const Platform::MutexLocker lock(comparedHookMutex);
    comparedHook = std::move(hook);
}

// Copies the hook under the lock and calls it after the lock is released, so the hook runs without
// the mutex held and may set a new hook itself.
void CatchUpRun::comparedForTesting() {
    std::function<void()> hook;
    {
        const Platform::MutexLocker lock(comparedHookMutex);
        hook = comparedHook;
    }
    if (hook) {
        hook();
    }
}

CatchUpRun::CatchUpRun(Compare compare, std::function<void()> compared)
    : m_task([this, compare = std::move(compare), compared = std::move(compared)] {
        std::optional<CaptureFolderComparison> comparison = compare();
        // The value is set before `compared` runs, so whoever `compared` tells finds the
        // comparison ready.
        m_promise.set_value(std::move(comparison));
        compared();
    }) {}

CatchUpRun::~CatchUpRun() {
    // Waits for the comparing task, which writes to this object, before the object's members are
    // destroyed.
    if (m_task.joinable()) {
        m_task.join();
    }
}

CatchUpRun::State CatchUpRun::takeComparison() {
    // Once compared, the result has already been taken and is never read again.
    if (m_writing) {
        return State::writing;
    }
    if (m_comparison.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        return State::comparing;
    }
    const std::optional<CaptureFolderComparison> comparison = m_comparison.get();
    if (!comparison) {
        return State::gaveUp;
    }
    using Kind = LiveEventPlan::Kind;
    const std::pair<const QStringList*, Kind> kinds[] = {{&comparison->added, Kind::add},
                                                         {&comparison->changed, Kind::metadata}};
    for (const auto& [paths, kind] : kinds) {
        for (const QString& path : *paths) {
            if (!leavesOut({kind, path})) {
                m_files.push_back({kind, path});
            }
        }
    }
    // A folder that holds none of the stored files also counts as left unseen.
    m_leftUnseen = comparison->partlyUnseen() || comparison->holdsNoneOfTheStored;
    m_writing = true;
    return State::compared;
}

std::size_t CatchUpRun::count(LiveEventPlan::Kind kind) const {
    return static_cast<std::size_t>(std::count_if(m_files.begin(), m_files.end(),
                                                  [kind](const File& file) { return file.kind == kind; }));
}

std::vector<CatchUpRun::File> CatchUpRun::take(std::size_t most) {
    std::vector<File> files;
    m_taken.clear();
    std::size_t at = m_next;
    for (; at < m_files.size() && files.size() < most; ++at) {
        if (!leavesOut(m_files[at])) {
            files.push_back(m_files[at]);
            m_taken.push_back(at);
        }
    }
    m_takenEnd = at;
    return files;
}

// Say take(3) returned indices 0, 2 and 3 because index 1 was left out, so m_taken is [0,2,3] and
// m_takenEnd is 4: written(1) resumes at index 2, and written(3) resumes at index 4.
void CatchUpRun::written(std::size_t count) {
    // The files left out before the first one not written are left out again.
    m_next = count < m_taken.size() ? m_taken[count] : m_takenEnd;
    m_taken.clear();
}

bool CatchUpRun::leavesOut(const File& file) const {
    const bool existenceSettled = m_existenceSettled.contains(file.path);
    switch (file.kind) {
    case LiveEventPlan::Kind::remove:
        return m_rescanned || existenceSettled || m_metadataRead.contains(file.path);
    case LiveEventPlan::Kind::add:
        // A file only written to meanwhile was not stored by it: it is added now, as it is now.
        return m_rescanned || existenceSettled;
    case LiveEventPlan::Kind::metadata:
        return existenceSettled || m_metadataRead.contains(file.path);
    case LiveEventPlan::Kind::skip:
    case LiveEventPlan::Kind::folderLost:
    case LiveEventPlan::Kind::rescan:
    case LiveEventPlan::Kind::shotFolder:
    case LiveEventPlan::Kind::addWithSettingsMetadata:
    case LiveEventPlan::Kind::rename:
    case LiveEventPlan::Kind::reconcile:
    case LiveEventPlan::Kind::none:
        break;
    }
    return false;
}

} // namespace Tessery
