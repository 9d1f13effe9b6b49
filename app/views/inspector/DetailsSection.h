#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;

namespace Tessery {

// A titled block of the inspector: a header in the headline font and dimmed colour,
// then rows of a label (leading) and a value (trailing, monospaced digits). Rows are
// found by their key: the title label is named "title:<key>", the value "value:<key>".
class DetailsSection : public QWidget {
    Q_OBJECT

public:
    // An empty `title` gives a section without header; `spaceAbove` puts the default
    // margin above the header.
    DetailsSection(const QString& objectName, const QString& title, bool spaceAbove,
                   QWidget* parent = nullptr);

    // A row with a text label; returns its value label.
    QLabel* addRow(const QString& key, const QString& label);
    // A row whose label is `leading` (a badge with its text, say).
    QLabel* addRow(const QString& key, QWidget* leading);
    // A row whose value is `value`.
    void addRow(const QString& key, const QString& label, QWidget* value);
    void addDivider();

    QLabel* value(const QString& key) const { return m_values.value(key); }
    void setValue(const QString& key, const QString& text);
    // Empties every row's value: what it will show is not known yet.
    void clearValues();
    void setRowVisible(const QString& key, bool visible);
    bool isRowVisible(const QString& key) const;
    // Removes every row (the header stays).
    void clearRows();

private:
    void place(const QString& key, QWidget* leading, QWidget* value);

    QGridLayout* m_grid;
    int m_firstRow;
    QHash<QString, QLabel*> m_values;
    QHash<QString, QList<QWidget*>> m_rows;
};

} // namespace Tessery
