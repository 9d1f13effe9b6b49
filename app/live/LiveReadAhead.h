#pragma once

#include "app/live/LiveReadResult.h"
#include "app/live/ResourceValues.h"
#include "session_core/database/CaptureOneMetadata.h"

#include <QHash>
#include <QString>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace Keelstone {
class SettingsFolderCache;
}

namespace Tessery {

// The file-system reads of a batch of live events, done ahead on helper threads in the
// order the events will ask for them, while the batch writes the events before. Each
// read is made once for the batch, after every event of it arrived, so what it gives is
// as new as what a read at the event would have given; the lines it logs are held and
// written by each event that takes it, so the log reads as if each had read itself. An
// event that comes to a read no helper has begun makes it on its own thread.
class LiveReadAhead {
public:
    enum class Kind { values, sidecars };
    struct Request {
        Kind kind;
        QString path;
    };

    using Values = LiveReadResult<ResourceValues>;
    using Sidecars = LiveReadResult<Keelstone::CaptureOneMetadata>;

    // Starts `threads` helpers on the requests, in order; a request made twice is read once.
    LiveReadAhead(const std::vector<Request>& requests, unsigned threads);
    // Helpers stop at their next request; a read under way ends first.
    ~LiveReadAhead();

    LiveReadAhead(const LiveReadAhead&) = delete;
    LiveReadAhead& operator=(const LiveReadAhead&) = delete;

    // The read of the path, once done (made now on the calling thread when no helper
    // has begun it); nullptr when it was not asked for.
    const Values* values(const QString& path);
    const Sidecars* sidecars(const QString& rawPath);

    // The helper threads a batch uses on this machine.
    static unsigned helperCount();

private:
    struct Slot;

    Slot* claimed(Kind kind, const QString& path);
    void help();
    static void read(Slot& slot, Keelstone::SettingsFolderCache* settings);

    // Made before the helpers start and never changed after.
    std::vector<std::unique_ptr<Slot>> m_slots;
    QHash<QString, Slot*> m_values;
    QHash<QString, Slot*> m_sidecars;
    // The next slot for a helper: taken and moved on by every helper.
    std::atomic<std::size_t> m_next{0};
    // Set by the destructor on the batch's thread; read by the helpers.
    std::atomic<bool> m_stopping{false};
    std::vector<std::jthread> m_helpers;
};

} // namespace Tessery
