#pragma once

#include "platform/concurrency/ThreadRole.h"
#include "session_core/database/ShotlistCounts.h"

#include <QObject>
#include <QUuid>
#include <map>
#include <optional>

namespace Tessery {

// The latest shot counts of every open document, keyed by the identifier of the
// document's worker, for views that show counts without reaching the database.
// One per process, fed by the documents' observations on main and read by views there.
// Entries stay until the process ends.
class MenubarProvider : public QObject {
    Q_OBJECT

public:
    using ShotCounts = std::map<QUuid, Keelstone::ShotlistCounts>;

    static MenubarProvider& shared();

    const ShotCounts& shotCounts() const REQUIRES(Platform::mainThread) { return m_shotCounts; }
    // The counts of one document; absent before its first counts arrive.
    std::optional<Keelstone::ShotlistCounts> shotCounts(const QUuid& document) const
        REQUIRES(Platform::mainThread);
    // Replaces the whole map; an equal map is stored without a notification.
    void setShotCounts(ShotCounts shotCounts) REQUIRES(Platform::mainThread);
    // Stores the document's counts and notifies, also when they did not change.
    void updateShotCounts(const Keelstone::ShotlistCounts& counts, const QUuid& document)
        REQUIRES(Platform::mainThread);

signals:
    void shotCountsChanged();

private:
    MenubarProvider() = default;

    ShotCounts m_shotCounts GUARDED_BY(Platform::mainThread);
};

} // namespace Tessery
