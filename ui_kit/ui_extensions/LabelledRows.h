#pragma once

#include <QGridLayout>
#include <QString>

class QLabel;

namespace TessUIExtensions {

// A stack of labelled rows whose controls start on one leading line: each label
// ends the layout's spacing before that line (labels right-aligned, controls
// left-aligned, as in a form), whatever the labels' widths. Controls that grow (text fields)
// span the value column and widen with the window; others keep their own width. A control
// captioned by `labelled` keeps its label on the control's line, with the caption wrapping
// below.
class LabelledRows : public QGridLayout {
    Q_OBJECT

public:
    explicit LabelledRows(QWidget* parent = nullptr);

    // Adds a row of `label` then `content`, aligned vertically by `alignment`
    // (Qt::AlignVCenter, Qt::AlignTop, Qt::AlignBottom or Qt::AlignBaseline). With the
    // centre or the baseline, the label of a captioned control lines up with the control.
    void labelledRow(QWidget* content, Qt::Alignment alignment, QWidget* label);
    // The same with a text label ("Capture Folder:"); returns the label made for it.
    QLabel* labelledRow(QWidget* content, Qt::Alignment alignment, const QString& label);

    // A row without label whose content starts on the controls' line.
    void controlRow(QWidget* content);
    // A row across both columns.
    void wideRow(QWidget* content);
};

} // namespace TessUIExtensions
