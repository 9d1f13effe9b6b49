#pragma once

#include <QString>

namespace Testing {

// Whether anyone holds a flock() of the file at `path`, this process's own descriptors
// included: asked through a descriptor of its own, whose lock is let go at once. False
// when the file cannot be opened.
bool heldElsewhere(const QString& path);

} // namespace Testing
