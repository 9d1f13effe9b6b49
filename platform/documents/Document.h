#pragma once

#include "platform/concurrency/ThreadRole.h"
#include "platform/documents/DocumentConfiguration.h"
#include "platform/documents/DocumentLock.h"
#include "platform/documents/FilePlace.h"
#include "platform/documents/FileStamp.h"
#include "platform/documents/FileWrapper.h"

#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Platform {

// How a change affects the edited mark.
enum class ChangeKind {
    // A change was made (or redone): the document is edited.
    done,
    // A change was undone.
    undone,
    // The document now matches its file: it is no longer edited.
    cleared,
};

// One open document of the DocumentController. Subclasses give the file that a save
// writes; the controller keeps the location, the type and the edited mark. Lives on
// the main thread.
class Document : public QObject {
    Q_OBJECT

public:
    Document();
    ~Document() override;

    // The user's file, absent until the document is read from or saved to one.
    const std::optional<QString>& fileURL() const { return m_fileURL; }
    void setFileURL(std::optional<QString> path);
    const QString& fileType() const { return m_fileType; }
    void setFileType(QString type) { m_fileType = std::move(type); }
    // The file's name without its extension, or "Untitled".
    QString displayName() const;

    // The file as this document last read or wrote it; a save compares it with the
    // file on disk to notice another program's changes.
    const std::optional<FileStamp>& fileStamp() const { return m_fileStamp; }
    void setFileStamp(std::optional<FileStamp> stamp) { m_fileStamp = stamp; }

    // The folder that held the file when this document last read or wrote it; a save
    // asks before writing anywhere else.
    const std::optional<FilePlace>& filePlace() const { return m_filePlace; }
    void setFilePlace(std::optional<FilePlace> place) { m_filePlace = place; }

    // Opened while another process has the file open: a save never writes the file,
    // only Save As to another one (which ends this state).
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    // The lock that keeps other processes from opening the file too; held as long as
    // the document is.
    const std::shared_ptr<const DocumentLock>& openLock() const { return m_openLock; }
    void setOpenLock(std::shared_ptr<const DocumentLock> lock) { m_openLock = std::move(lock); }

    // What the user should know about the file as its window opens (another program
    // holds it, no lock could be taken), each once.
    struct Notice {
        QString text;
        QString detail;
    };
    void addOpenNotice(QString text, QString detail) {
        m_openNotices.push_back({std::move(text), std::move(detail)});
    }
    std::vector<Notice> takeOpenNotices() { return std::exchange(m_openNotices, {}); }

    bool isEdited() const { return m_changeCount != 0; }
    void updateChangeCount(ChangeKind kind);
    // Counts every change done or undone; a save that ends with another count than it
    // began with leaves the document edited, as the change may not be in the file.
    quint64 changeGeneration() const { return m_changeGeneration; }

    // The file a save writes. The controller calls it off the main thread while the main
    // thread's event loop goes on without user input, and drops it there once written:
    // it reads the document's state, never changes it. May throw; nothing has been
    // written then.
    virtual std::shared_ptr<const FileWrapper> fileWrapperForSaving(const WriteConfiguration& configuration)
        EXCLUDES(Platform::mainThread) = 0;
    // The wrapper of the last fileWrapperForSaving() is in place at `path`: the save has
    // succeeded. Called off the main thread, as fileWrapperForSaving() is, right after it.
    virtual void saved(const QString& /*path*/) EXCLUDES(Platform::mainThread) {}

signals:
    void editedChanged(bool edited);
    void fileURLChanged();
    void readOnlyChanged(bool readOnly);

private:
    std::optional<QString> m_fileURL;
    QString m_fileType;
    std::optional<FileStamp> m_fileStamp;
    std::optional<FilePlace> m_filePlace;
    std::shared_ptr<const DocumentLock> m_openLock;
    bool m_readOnly = false;
    std::vector<Notice> m_openNotices;
    int m_changeCount = 0;
    quint64 m_changeGeneration = 0;
};

} // namespace Platform
