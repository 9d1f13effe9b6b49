/*
 * Maps shot status flags to a translated name, an interface colour and a share of the shot counts.
 * displayName() and color() test the same flags in the same order, so a status's name and colour
 * always correspond. fraction() matches whole values with ==, not with contains(), so only the
 * five single statuses get a share.
 */
#include "app/data/formatting/ShotStatusDisplay.h"

#include "app/data/formatting/InterfaceColor.h"

#include <QCoreApplication>

namespace Tessery {

using Keelstone::ShotStatus;

QString displayName(ShotStatus status) {
    // The order decides combinations: a status holding both the dropped and the shot flags reads
    // as "Dropped".
    if (status.contains(ShotStatus::dropped())) {
        return QCoreApplication::translate("ShotStatus", "Dropped");
    }
    if (status.contains(ShotStatus::shot())) {
        return QCoreApplication::translate("ShotStatus", "Shot");
    }
    if (status.contains(ShotStatus::inProgress())) {
        return QCoreApplication::translate("ShotStatus", "In-Progress");
    }
    if (status.contains(ShotStatus::completed())) {
        return QCoreApplication::translate("ShotStatus", "Completed");
    }
    return QCoreApplication::translate("ShotStatus", "Not Shot");
}

// Must stay in the same order as displayName(), or a combined status would show one state's name
// with another's colour.
QColor color(ShotStatus status) {
    if (status.contains(ShotStatus::dropped())) {
        return InterfaceColor::gray();
    }
    if (status.contains(ShotStatus::shot())) {
        return InterfaceColor::blue();
    }
    if (status.contains(ShotStatus::inProgress())) {
        return InterfaceColor::orange();
    }
    if (status.contains(ShotStatus::completed())) {
        return InterfaceColor::green();
    }
    return InterfaceColor::red();
}

double fraction(const Keelstone::ShotlistCounts& counts, ShotStatus status) {
    // No shots: every share is 0 rather than a non-finite value a bar cannot draw.
    if (counts.shotTotal == 0) {
        return 0;
    }
    std::int64_t count = 0;
    // Uses exact equality, so a combination of flags reaches the final else and gets 0. Example:
    // shotTotal 8 and shotCount 2 give 0.25 for ShotStatus::shot().
    if (status == ShotStatus::notShot()) {
        count = counts.notShotCount;
    } else if (status == ShotStatus::shot()) {
        count = counts.shotCount;
    } else if (status == ShotStatus::inProgress()) {
        count = counts.inProgressCount;
    } else if (status == ShotStatus::completed()) {
        count = counts.completedCount;
    } else if (status == ShotStatus::dropped()) {
        count = counts.droppedCount;
    } else {
        return 0;
    }
    return static_cast<double>(count) / static_cast<double>(counts.shotTotal);
}

} // namespace Tessery
