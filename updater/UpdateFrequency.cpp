/*
 * Maps each update frequency to its number of seconds and its translated title. It also maps a
 * seconds value back to a frequency by comparing it against every frequency in order.
 */
#include "updater/UpdateFrequency.h"

#include <QCoreApplication>

namespace Tessery {

double seconds(UpdateFrequency frequency) {
    switch (frequency) {
    case UpdateFrequency::hourly:
        return 3600;
    case UpdateFrequency::daily:
        return 86400;
    case UpdateFrequency::weekly:
        return 604800;
    }
    // Reached only for a value outside the three enumerators; zero matches no frequency.
    return 0;
}

std::optional<UpdateFrequency> updateFrequency(double value) {
    for (const UpdateFrequency frequency : allUpdateFrequencies) {
        // Exact comparison: 86400 gives daily, but 43200 or 86399 gives none.
        if (seconds(frequency) == value) {
            return frequency;
        }
    }
    return std::nullopt;
}

QString title(UpdateFrequency frequency) {
    switch (frequency) {
    case UpdateFrequency::hourly:
        return QCoreApplication::translate("UpdateFrequency", "Hourly");
    case UpdateFrequency::daily:
        return QCoreApplication::translate("UpdateFrequency", "Daily");
    case UpdateFrequency::weekly:
        return QCoreApplication::translate("UpdateFrequency", "Weekly");
    }
    return {};
}

} // namespace Tessery
