#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace Tessery {

// A pane that names the view that will fill it; stands in until that view exists.
class PlaceholderView : public QWidget {
    Q_OBJECT

public:
    PlaceholderView(const QString& objectName, const QString& title, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);

private:
    QString m_title;
    QLabel* m_label;
};

} // namespace Tessery
