#pragma once

#include <QWidget>

class QLabel;

namespace Tessery {

// A badge followed by a text, as the first column of an inspector row.
class TitledBadge : public QWidget {
    Q_OBJECT

public:
    TitledBadge(QWidget* badge, const QString& title, QWidget* parent = nullptr);

    QWidget* badge() const { return m_badge; }
    QLabel* title() const { return m_title; }

private:
    QWidget* m_badge;
    QLabel* m_title;
};

} // namespace Tessery
