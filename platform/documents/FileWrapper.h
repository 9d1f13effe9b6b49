#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace Platform {

// A regular file as the document machinery hands it around: either contents held in
// memory or the file at a path, read only when it is written elsewhere. Subclasses
// that produce their file themselves override write().
class FileWrapper {
public:
    explicit FileWrapper(QByteArray contents = {});
    // The file at `path`; throws DocumentError (couldNotRead) when it is not a
    // readable regular file.
    static std::shared_ptr<const FileWrapper> forFile(const QString& path);
    virtual ~FileWrapper();

    FileWrapper(const FileWrapper&) = delete;
    FileWrapper& operator=(const FileWrapper&) = delete;

    // The file this wrapper was read from, if any.
    const std::optional<QString>& path() const { return m_path; }
    // The contents: the held bytes, or the file read now. Throws DocumentError.
    QByteArray regularFileContents() const;

    // Writes the file to `path`, replacing what is there. `originalContentsPath` is
    // the file being replaced, when there is one. Throws on failure.
    virtual void write(const QString& path, const std::optional<QString>& originalContentsPath) const;

private:
    QByteArray m_contents;
    std::optional<QString> m_path;
};

} // namespace Platform
