#pragma once

#include <QFont>

class QWidget;

namespace Tessery {

// `font` when its ten digits are equally wide (most interface fonts), else the
// system's fixed-pitch font at the same size, so that columns of figures line up.
QFont monospacedDigitFont(const QFont& font);
// Gives `widget` that font.
void useMonospacedDigits(QWidget* widget);
// The application's font with digits of equal width, for table cells that show
// figures: worked out once per application font. Main thread.
QFont tableDigitFont();

} // namespace Tessery
