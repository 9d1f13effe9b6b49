#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QTimer;
class QToolButton;

namespace TessUI {

// A thin bar across the top of a window's content for news that needs no answer (what
// was wrong has mended itself): the window stays in the user's hands, and the bar goes
// when its news has passed, when the user closes it, or, for good news, by itself a
// little later. What needs a decision stays a dialog. Hidden while it has nothing to say.
class MessageBar : public QFrame {
    Q_OBJECT

public:
    enum class Kind { positive, information, warning };

    explicit MessageBar(QWidget* parent = nullptr);

    // Shows `text`, with `detail` (may be empty) after it, in place of what it showed.
    void showMessage(const QString& text, const QString& detail, Kind kind);
    // Hides the bar when it shows `text`.
    void withdraw(const QString& text);
    // What the bar shows; empty while hidden.
    QString text() const;
    QString detail() const;
    Kind kind() const { return m_kind; }

private:
    void close();

    QLabel* m_label;
    QToolButton* m_close;
    QTimer* m_autoHide;
    QString m_text;
    QString m_detail;
    Kind m_kind = Kind::information;
};

} // namespace TessUI
