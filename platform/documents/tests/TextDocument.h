#pragma once

#include "platform/documents/Document.h"
#include "platform/documents/DocumentType.h"

#include <QByteArray>
#include <QString>
#include <functional>

namespace Testing {

// A document whose content is a line of text: enough to drive the controller.
class TextDocument : public Platform::Document {
    Q_OBJECT

public:
    explicit TextDocument(QByteArray text = {})
        : m_text(std::move(text)) {}

    const QByteArray& text() const { return m_text; }
    void setText(QByteArray text);
    // The next save's wrapper fails while its write runs, after writing part of the file.
    void setFailsWhileWriting(bool fails) { m_failsWhileWriting = fails; }
    // Runs on the saving thread while each save writes, before the file is written.
    void setWhileWriting(std::function<void()> work) { m_whileWriting = std::move(work); }

    std::shared_ptr<const Platform::FileWrapper>
    fileWrapperForSaving(const Platform::WriteConfiguration& configuration) override;

    // Reading refuses files that do not start with "text:".
    static Platform::DocumentType type();

private:
    QByteArray m_text;
    bool m_failsWhileWriting = false;
    std::function<void()> m_whileWriting;
};

} // namespace Testing
