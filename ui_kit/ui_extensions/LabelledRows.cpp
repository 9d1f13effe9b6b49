#include "ui_kit/ui_extensions/LabelledRows.h"

#include "ui_kit/ui_extensions/Labelled.h"

#include <QLabel>

namespace TessUIExtensions {

namespace {

// Where a control stands in the value column: one that grows spans it, others keep their width
// at its leading edge.
Qt::Alignment contentAlignment(QWidget* content, Qt::Alignment vertical) {
    return growsHorizontally(content) ? vertical : (Qt::AlignLeft | vertical);
}

} // namespace

LabelledRows::LabelledRows(QWidget* parent)
    : QGridLayout(parent) {
    setColumnStretch(0, 0);
    setColumnStretch(1, 1);
}

void LabelledRows::labelledRow(QWidget* content, Qt::Alignment alignment, QWidget* label) {
    const int row = rowCount();
    Qt::Alignment vertical = alignment & Qt::AlignVertical_Mask;
    QWidget* control = labelledControl(content);
    if (control != content && (vertical == Qt::AlignVCenter || vertical == Qt::AlignBaseline || !vertical)) {
        // A captioned control: the label lines up with the control, not with control and
        // caption. Centred on the control's height, a label's text sits on the baseline of
        // a one-line control's text too, which the grid cannot do for a wrapper.
        const bool captionAbove = content->property(labelOnTopProperty).toBool();
        label->setMinimumHeight(control->sizeHint().height());
        if (auto* text = qobject_cast<QLabel*>(label)) {
            text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        }
        vertical = captionAbove ? Qt::AlignBottom : Qt::AlignTop;
    }
    addWidget(label, row, 0, Qt::AlignRight | vertical);
    addWidget(content, row, 1, contentAlignment(content, vertical));
}

QLabel* LabelledRows::labelledRow(QWidget* content, Qt::Alignment alignment, const QString& label) {
    auto* text = new QLabel(label);
    text->setBuddy(labelledControl(content));
    labelledRow(content, alignment, text);
    return text;
}

void LabelledRows::controlRow(QWidget* content) {
    addWidget(content, rowCount(), 1, contentAlignment(content, {}));
}

void LabelledRows::wideRow(QWidget* content) {
    addWidget(content, rowCount(), 0, 1, 2);
}

} // namespace TessUIExtensions
