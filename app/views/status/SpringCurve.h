#pragma once

#include <QEasingCurve>

namespace Tessery {

// The easing of a spring animation with a response of 0.5 s and a damping fraction of
// 0.85: quick, settling with a barely visible overshoot. Its animations last
// `springMilliseconds`, by when the spring has come to rest.
inline constexpr int springMilliseconds = 600;
QEasingCurve springCurve();

} // namespace Tessery
