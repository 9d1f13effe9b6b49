#include "app/views/cells/SteadyText.h"

#include <QLabel>

namespace Tessery {

void setSteadyText(QLabel& label, const QString& text) {
    if (label.text() == text) {
        return;
    }
    if (text.size() < label.text().size()) {
        // A label's size hint never falls below its minimum size: let go of it to learn
        // the smaller size a shorter text asks for.
        label.setMinimumSize(0, 0);
        label.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    // A widget of fixed size does not ask its layout again when its contents change.
    label.setText(text);
    const QSize size = label.sizeHint();
    if (label.minimumSize() != size || label.maximumSize() != size) {
        label.setFixedSize(size);
    }
}

} // namespace Tessery
