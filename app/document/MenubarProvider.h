#pragma once

#include "session_core/database/ShotlistCounts.h"

#include <QObject>
#include <QUuid>
#include <map>
#include <optional>

namespace Tessery {

// The latest shot counts of every open document, keyed by the identifier of the
// document's worker, for views that show counts without reaching the database.
// One per process; main thread only. Entries stay until the process ends.
class MenubarProvider : public QObject {
    Q_OBJECT

public:
    using ShotCounts = std::map<QUuid, Keelstone::ShotlistCounts>;

    static MenubarProvider& shared();

    const ShotCounts& shotCounts() const { return m_shotCounts; }
    // The counts of one document; absent before its first counts arrive.
    std::optional<Keelstone::ShotlistCounts> shotCounts(const QUuid& document) const;
    // Replaces the whole map; an equal map is stored without a notification.
    void setShotCounts(ShotCounts shotCounts);
    // Stores the document's counts and notifies, also when they did not change.
    void updateShotCounts(const Keelstone::ShotlistCounts& counts, const QUuid& document);

signals:
    void shotCountsChanged();

private:
    MenubarProvider() = default;

    ShotCounts m_shotCounts;
};

} // namespace Tessery
