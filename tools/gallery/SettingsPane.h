#pragma once

#include <QWidget>

namespace QuillmarkUI {
class TokenField;
}

namespace TessGallery {

// The session settings as a form: folder fields, a test folder with its explanation, the
// capture pattern in a token field, a check box and a button, laid out by LabelledRows.
class SettingsPane : public QWidget {
    Q_OBJECT
public:
    explicit SettingsPane(QWidget* parent = nullptr);

    QuillmarkUI::TokenField* capturePattern() const { return m_capturePattern; }

private:
    QString m_pattern;
    QuillmarkUI::TokenField* m_capturePattern;
};

} // namespace TessGallery
