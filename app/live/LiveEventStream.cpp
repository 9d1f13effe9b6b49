#include "app/live/LiveEventStream.h"

#include "foundation/file_stream/FSQueue.h"

namespace Tessery {

namespace {

// The file-event service's stream, delivering on "FSQueue".
class ServiceStream final : public LiveEventStream {
public:
    explicit ServiceStream(std::shared_ptr<Driftwatch::FileSystemStream> stream)
        : m_stream(std::move(stream)) {}

    void setGroupHandler(GroupHandler handler) override {
        m_stream->context()->setGroupCallback(std::move(handler));
        // A delivery that took the handler before (the watcher that handed the stream
        // over) ends before that watcher can stop taking groups in.
        if (m_handled) {
            Driftwatch::FSQueue().sync([] {});
        }
        m_handled = true;
    }
    void start() override { m_stream->start(); }
    void stop() override { m_stream->stop(); }
    bool isRunning() const override { return m_stream->isRunning(); }

private:
    std::shared_ptr<Driftwatch::FileSystemStream> m_stream;
    // Set by the watchers' constructors, one after the other.
    bool m_handled = false;
};

class NoStream final : public LiveEventStream {
public:
    void setGroupHandler(GroupHandler) override {}
    void start() override {}
    void stop() override {}
    bool isRunning() const override { return false; }
};

} // namespace

std::shared_ptr<LiveEventStream> LiveEventStream::none() {
    return std::make_shared<NoStream>();
}

std::shared_ptr<LiveEventStream> LiveEventStream::watching(const QUrl& folder) {
    std::shared_ptr<Driftwatch::FileSystemStream> stream = Driftwatch::FileSystemStream::create(
        QList<QUrl>{folder}, 0.0, Driftwatch::StreamCreateFlags::standard);
    return stream ? std::make_shared<ServiceStream>(std::move(stream)) : nullptr;
}

} // namespace Tessery
