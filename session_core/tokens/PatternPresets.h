#pragma once

#include <QStringList>

namespace Keelstone {

// The ready-made capture patterns offered to the user, in order: the shot's name with a
// counter; the same inside a folder of the shot's name; and that inside a folder of the set list.
const QStringList& capturePatternPresets();

// The ready-made output patterns offered to the user, in order: a JPEG beside the capture's
// folder path; one per output pattern and shot; one per output pattern.
const QStringList& outputPatternPresets();

} // namespace Keelstone
