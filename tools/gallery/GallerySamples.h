#pragma once

#include "ui_kit/logging/LogWrapper.h"

#include <QString>
#include <optional>
#include <vector>

namespace TessGallery {

// A planned shot as the sidebar lists it: its name and the set list it belongs to.
struct SampleShot {
    QString name;
    std::optional<QString> setList;
    int files = 0;

    QString title() const { return name; }
    std::optional<QString> path() const { return setList; }
};

// A lookbook shoot's shotlist: three set lists and a few loose shots.
std::vector<SampleShot> sampleShots();

// About four hundred log entries of a session, every level among them.
std::vector<TessLogging::LogWrapper> sampleLogEntries();

} // namespace TessGallery
