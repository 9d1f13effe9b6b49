#pragma once

#include <QLabel>

namespace TessUIExtensions {

// A caption (makeCaption's style) whose wrapped lines are never cut off: whatever
// width its layout gives it, it asks for the height its text needs at that width.
class WrappingCaption : public QLabel {
    Q_OBJECT

public:
    explicit WrappingCaption(const QString& text, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace TessUIExtensions
