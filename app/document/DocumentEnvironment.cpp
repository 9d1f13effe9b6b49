/*
 * Fans a watcher's reports out to a second listener that a test or host supplies through
 * DocumentEnvironment. listenerBeside is asked for the listener a watcher's options name. When the
 * environment has none, the given listener is returned unchanged. Otherwise both are wrapped in
 * BothListening, which passes every callback to the first listener and then to the environment's
 * listener.
 */
#include "app/document/DocumentEnvironment.h"

#include <utility>

namespace Tessery {

namespace {

// Tells each report to two listeners in turn.
class BothListening final : public StorageCoordinator::Listener {
public:
    // Shares ownership of both listeners, so each stays alive as long as any watcher holds this
    // wrapper.
    BothListening(std::shared_ptr<Listener> first, std::shared_ptr<Listener> second)
        : m_first(std::move(first))
        , m_second(std::move(second)) {}

    // The first listener always hears a report before the second, with the very same arguments; if
    // it throws, the second never hears that report.
    void pendingChanged(const StorageCoordinator& watcher, int pending, bool catchingUp) override {
        m_first->pendingChanged(watcher, pending, catchingUp);
        m_second->pendingChanged(watcher, pending, catchingUp);
    }
    void skipped(const StorageCoordinator& watcher, const QString& message, const QString& reason) override {
        m_first->skipped(watcher, message, reason);
        m_second->skipped(watcher, message, reason);
    }
    // The error pointer is passed through as given, possibly null, and is not copied; neither
    // listener may keep it past the call.
    void writeFailed(const StorageCoordinator& watcher, const Platform::Sql::DatabaseError* error) override {
        m_first->writeFailed(watcher, error);
        m_second->writeFailed(watcher, error);
    }
    void presenceChanged(const StorageCoordinator& watcher, bool present) override {
        m_first->presenceChanged(watcher, present);
        m_second->presenceChanged(watcher, present);
    }
    void folderChecked(const StorageCoordinator& watcher, const CatchUpRequest& request,
                       const FolderCheck& check) override {
        m_first->folderChecked(watcher, request, check);
        m_second->folderChecked(watcher, request, check);
    }
    void filesHidden(const StorageCoordinator& watcher, std::size_t files) override {
        m_first->filesHidden(watcher, files);
        m_second->filesHidden(watcher, files);
    }

private:
    std::shared_ptr<Listener> m_first;
    std::shared_ptr<Listener> m_second;
};

} // namespace

std::shared_ptr<StorageCoordinator::Listener>
DocumentEnvironment::listenerBeside(std::shared_ptr<StorageCoordinator::Listener> first) const {
    // No wrapper when the environment has no listener: a watcher then reports to `first` alone,
    // with no extra call per report.
    if (!listener) {
        return first;
    }
    // The environment's listener is copied into the wrapper, so it gains one more owner.
    return std::make_shared<BothListening>(std::move(first), listener);
}

} // namespace Tessery
