#include "app/views/cells/SteadyText.h"

#include <QLabel>

namespace Tessery {

namespace {

// Whether `before` and `after` differ in digits alone.
bool digitsAlone(const QString& before, const QString& after) {
    if (before.size() != after.size()) {
        return false;
    }
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (before[i] != after[i] && !(before[i].isDigit() && after[i].isDigit())) {
            return false;
        }
    }
    return true;
}

} // namespace

void setSteadyText(QLabel& label, const QString& text) {
    if (label.text() == text) {
        return;
    }
    const bool fixed = label.minimumSize() == label.maximumSize();
    if (fixed && digitsAlone(label.text(), text)) {
        // As wide as before: its size hint, which lays the text out, is not asked for.
        label.setText(text);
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
