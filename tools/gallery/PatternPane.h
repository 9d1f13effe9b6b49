#pragma once

#include <QWidget>

namespace QuillmarkUI {
class TokenPool;
}

namespace TessGallery {

// The output-pattern editor: the list of output patterns in a sidebar whose bar holds the small
// "+" and "−" buttons, beside the token pool editing one pattern with its preview.
class PatternPane : public QWidget {
    Q_OBJECT
public:
    explicit PatternPane(QWidget* parent = nullptr);

    QuillmarkUI::TokenPool* pool() const { return m_pool; }

private:
    QString m_pattern;
    QuillmarkUI::TokenPool* m_pool;
};

} // namespace TessGallery
