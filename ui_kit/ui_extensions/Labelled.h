#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace TessUIExtensions {

// A small explanatory caption in the caption font and the secondary text colour.
QLabel* makeCaption(const QString& text);

// Whether a layout lets `widget` grow across the room it is given (a text field does, a
// button or a check box keeps its own width).
bool growsHorizontally(QWidget* widget);

// The control that `labelled` or `labelledAbove` wrapped in `content`, or `content` itself.
QWidget* labelledControl(QWidget* content);
// The wrapper's properties naming its control and where its caption stands.
inline constexpr char labelledControlProperty[] = "tessLabelledControl";
inline constexpr char labelOnTopProperty[] = "tessLabelOnTop";

// Wraps `content` with a caption below it (`labelled`) or above it (`labelledAbove`),
// with no spacing between the two, both aligned horizontally by `alignment`
// (Qt::AlignLeft, Qt::AlignHCenter or Qt::AlignRight); a control that grows spans the
// wrapper and the caption wraps at its width. Returns the wrapper, which takes `content` as
// its child.
QWidget* labelled(QWidget* content, const QString& title, Qt::Alignment alignment = Qt::AlignLeft);
QWidget* labelledAbove(QWidget* content, const QString& title, Qt::Alignment alignment = Qt::AlignLeft);

// Content centred above a caption, with no spacing between them.
class WideLabelledView : public QWidget {
    Q_OBJECT

public:
    WideLabelledView(const QString& title, QWidget* content, QWidget* parent = nullptr);

    QLabel* caption() const { return m_caption; }

private:
    QLabel* m_caption;
};

} // namespace TessUIExtensions
