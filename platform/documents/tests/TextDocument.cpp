/*
 * Implements a test document whose file is the bytes "text:" followed by its text. Reading refuses
 * any file without that prefix and keeps what follows it. fileWrapperForSaving picks one of three
 * wrappers for each save: one that writes a shortened file and then throws, one that runs the hook
 * given to setWhileWriting before writing, or a plain wrapper. setText marks the document as
 * edited through the change count.
 */
#include "platform/documents/tests/TextDocument.h"

#include "platform/core/Error.h"

#include <QFile>

namespace Testing {

namespace {

// Writes everything it was given and then throws. Because it is given only the first two bytes of
// the text, the file is left holding a partial document when the save fails.
class FailingWrapper : public Platform::FileWrapper {
public:
    using FileWrapper::FileWrapper;
    void write(const QString& path, const std::optional<QString>& original) const override {
        FileWrapper::write(path, original);
        throw Platform::Error(QStringLiteral("The disk is full."));
    }
};

class HookedWrapper : public Platform::FileWrapper {
public:
    // The hook is stored by value and called on whichever thread runs write, before any byte is
    // written.
    HookedWrapper(QByteArray contents, std::function<void()> hook)
        : FileWrapper(std::move(contents))
        , m_hook(std::move(hook)) {}
    void write(const QString& path, const std::optional<QString>& original) const override {
        m_hook();
        FileWrapper::write(path, original);
    }

private:
    std::function<void()> m_hook;
};

} // namespace

void TextDocument::setText(QByteArray text) {
    m_text = std::move(text);
    // Counting the change as done is what makes the document report itself as edited until it is
    // saved.
    updateChangeCount(Platform::ChangeKind::done);
}

std::shared_ptr<const Platform::FileWrapper>
TextDocument::fileWrapperForSaving(const Platform::WriteConfiguration&) {
    // Checked before the hook, so a document with both settings fails and never runs its hook.
    if (m_failsWhileWriting) {
        // For example, the text "second" gives the file contents "text:se".
        return std::make_shared<FailingWrapper>("text:" + m_text.left(2));
    }
    if (m_whileWriting) {
        return std::make_shared<HookedWrapper>("text:" + m_text, m_whileWriting);
    }
    return std::make_shared<Platform::FileWrapper>("text:" + m_text);
}

Platform::DocumentType TextDocument::type() {
    Platform::DocumentType type;
    type.identifier = QStringLiteral("photo.vantmere.test.text");
    type.preferredExtension = QStringLiteral("txt");
    // A new document starts with empty text.
    type.makeNew = [] { return std::make_unique<TextDocument>(); };
    type.makeFromFile =
        [](const Platform::ReadConfiguration& configuration) -> std::unique_ptr<Platform::Document> {
        const QByteArray contents = configuration.file->regularFileContents();
        if (!contents.startsWith("text:")) {
            throw Platform::Error(QStringLiteral("The file is not a text document."));
        }
        // mid(5) drops the five bytes of "text:", so "text:first" reads back as "first".
        return std::make_unique<TextDocument>(contents.mid(5));
    };
    return type;
}

} // namespace Testing
