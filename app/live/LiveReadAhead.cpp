#include "app/live/LiveReadAhead.h"

#include "session_core/indexing/CaptureOneMetadataSources.h"

#include <QUrl>
#include <algorithm>

namespace Tessery {

struct LiveReadAhead::Slot {
    enum State : int { waiting, reading, done };

    Kind kind;
    QString path;
    // Claimed by a helper or by the batch that comes to it first, set done by the one that
    // read it; the batch waits on it. The values below are read once it is done.
    std::atomic<int> state{waiting};
    Values values;
    Sidecars sidecars;

    bool claim() {
        int expected = waiting;
        return state.compare_exchange_strong(expected, reading);
    }
    void finish() {
        state = done;
        state.notify_all();
    }
};

LiveReadAhead::LiveReadAhead(const std::vector<Request>& requests, unsigned threads) {
    for (const Request& request : requests) {
        QHash<QString, Slot*>& index = request.kind == Kind::values ? m_values : m_sidecars;
        if (index.contains(request.path)) {
            continue;
        }
        auto slot = std::make_unique<Slot>();
        slot->kind = request.kind;
        slot->path = request.path;
        index.insert(request.path, slot.get());
        m_slots.push_back(std::move(slot));
    }
    const auto helpers = static_cast<unsigned>(std::min<std::size_t>(threads, m_slots.size()));
    m_helpers.reserve(helpers);
    for (unsigned helper = 0; helper < helpers; ++helper) {
        m_helpers.emplace_back([this] { help(); });
    }
}

LiveReadAhead::~LiveReadAhead() {
    m_stopping = true;
    m_helpers.clear(); // joins
}

unsigned LiveReadAhead::helperCount() {
    // The writer keeps a core, and the observers' readers want some too.
    return std::clamp(std::thread::hardware_concurrency() / 2, 1U, 4U);
}

void LiveReadAhead::help() {
    // One listing of each "CaptureOne" folder per helper and batch.
    Keelstone::SettingsFolderCache settings;
    while (!m_stopping) {
        const std::size_t next = m_next.fetch_add(1);
        if (next >= m_slots.size()) {
            return;
        }
        Slot& slot = *m_slots[next];
        if (slot.claim()) {
            read(slot, &settings);
        }
    }
}

void LiveReadAhead::read(Slot& slot, Keelstone::SettingsFolderCache* settings) {
    {
        const Platform::LogHold hold(slot.kind == Kind::values ? slot.values.log : slot.sidecars.log);
        try {
            if (slot.kind == Kind::values) {
                slot.values.value = ResourceValues::read(QUrl::fromLocalFile(slot.path));
            } else {
                slot.sidecars.value = Keelstone::CaptureOneMetadata(QUrl::fromLocalFile(slot.path));
                Keelstone::readSidecars(slot.sidecars.value, settings);
            }
        } catch (...) {
            (slot.kind == Kind::values ? slot.values.error : slot.sidecars.error) = std::current_exception();
        }
    }
    slot.finish();
}

LiveReadAhead::Slot* LiveReadAhead::claimed(Kind kind, const QString& path) {
    const QHash<QString, Slot*>& index = kind == Kind::values ? m_values : m_sidecars;
    Slot* slot = index.value(path);
    if (slot == nullptr) {
        return nullptr;
    }
    if (slot->claim()) {
        // The events are ahead of the helpers: no folder cache, as a read of its own has none.
        read(*slot, nullptr);
    }
    slot->state.wait(Slot::reading);
    return slot;
}

const LiveReadAhead::Values* LiveReadAhead::values(const QString& path) {
    Slot* slot = claimed(Kind::values, path);
    return slot ? &slot->values : nullptr;
}

const LiveReadAhead::Sidecars* LiveReadAhead::sidecars(const QString& rawPath) {
    Slot* slot = claimed(Kind::sidecars, rawPath);
    return slot ? &slot->sidecars : nullptr;
}

} // namespace Tessery
