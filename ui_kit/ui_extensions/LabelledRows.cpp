#include "ui_kit/ui_extensions/LabelledRows.h"

#include <QLabel>

namespace TessUIExtensions {

LabelledRows::LabelledRows(QWidget* parent)
    : QGridLayout(parent) {
    setColumnStretch(0, 0);
    setColumnStretch(1, 1);
}

void LabelledRows::labelledRow(QWidget* content, Qt::Alignment alignment, QWidget* label) {
    const int row = rowCount();
    const Qt::Alignment vertical = alignment & Qt::AlignVertical_Mask;
    addWidget(label, row, 0, Qt::AlignRight | vertical);
    addWidget(content, row, 1, Qt::AlignLeft | vertical);
}

QLabel* LabelledRows::labelledRow(QWidget* content, Qt::Alignment alignment, const QString& label) {
    auto* text = new QLabel(label);
    text->setBuddy(content);
    labelledRow(content, alignment, text);
    return text;
}

void LabelledRows::controlRow(QWidget* content) {
    addWidget(content, rowCount(), 1, Qt::AlignLeft);
}

void LabelledRows::wideRow(QWidget* content) {
    addWidget(content, rowCount(), 0, 1, 2);
}

} // namespace TessUIExtensions
