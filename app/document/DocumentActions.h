#pragma once

#include "app/document/ContentViewSelection.h"
#include "app/document/WindowRequest.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/NestingMode.h"
#include "session_core/database/Shot.h"
#include "session_core/indexing/ShotFolders.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace Tessery {

class DocumentEdits;

// What a view may start of the worker's rooms, one face per room: the room implements it
// privately and hands it out through its face() alone, so that no cast from a face
// reaches the room. DocumentEdits hands each out behind a door (DocumentEdits::indexing()
// and the others), which a view may keep: it reaches the room while the worker lives and
// does nothing once the worker has gone. Each operation returns at once; a failure is
// logged and told as the operation says. Main thread.
namespace DocumentActions {

// The capture and output folders' indexes, the metadata scans, the reassignment,
// deleting every shot and the metrics (DocumentIndexing). Each future is ready once the
// operation and what it posted to the main thread have run.
class Indexing {
public:
    virtual std::shared_future<void> indexCaptureFolder() = 0;
    virtual std::shared_future<void> indexOutputFolder() = 0;
    virtual std::shared_future<void> scanMetadata() = 0;
    virtual std::shared_future<void> scanSelectedMetadata(const std::vector<Keelstone::Shot>& shots) = 0;
    virtual std::shared_future<void> scanCaptureFileMetadata(std::vector<Keelstone::CaptureFile> files) = 0;
    virtual std::shared_future<void> reassignCaptureFiles(bool leaveWorking, bool reset) = 0;
    virtual std::shared_future<void> deleteAllShots() = 0;
    virtual std::shared_future<void> submitLogs() = 0;
    // The next index of the output folder makes every output anew.
    virtual void setForceOutputGeneration(bool value) = 0;

protected:
    Indexing() = default;
    Indexing(const Indexing&) = default;
    Indexing& operator=(const Indexing&) = default;
    ~Indexing() = default;
};

// The reports read for the exporter (DocumentReports).
class Reports {
public:
    virtual std::shared_future<void> prepareShotlistReport() = 0;
    virtual std::shared_future<void> prepareCaptureFileReport() = 0;

protected:
    Reports() = default;
    Reports(const Reports&) = default;
    Reports& operator=(const Reports&) = default;
    ~Reports() = default;
};

// The shots' capture folders made (FolderExport).
class FolderExport {
public:
    virtual std::shared_future<void> exportCaptureFolders() = 0;

protected:
    FolderExport() = default;
    FolderExport(const FolderExport&) = default;
    FolderExport& operator=(const FolderExport&) = default;
    ~FolderExport() = default;
};

// The capture folder's folders listed for the shot importer, and the shot context menu's
// actions on a shot's folder (ShotFolderActions).
class ShotFolders {
public:
    using ShotFolderListing = std::variant<std::vector<Keelstone::ListedFolder>, std::exception_ptr>;
    virtual std::shared_future<void> listShotFolders(const QUrl& captureFolder,
                                                     const std::optional<QString>& testFolderName,
                                                     QObject* context,
                                                     std::function<void(const ShotFolderListing&)> done) = 0;
    // The shot's folder, in the file manager and in Capture One.
    virtual void openInFinder(const Keelstone::Shot& shot) = 0;
    virtual void openInCaptureOne(const Keelstone::Shot& shot) = 0;
    virtual void setCaptureFolder(const Keelstone::Shot& shot) = 0;
    virtual void addFavorite(const Keelstone::Shot& shot) = 0;
    virtual void removeFavorite(const Keelstone::Shot& shot) = 0;

protected:
    ShotFolders() = default;
    ShotFolders(const ShotFolders&) = default;
    ShotFolders& operator=(const ShotFolders&) = default;
    ~ShotFolders() = default;
};

// The file table's actions on the selected capture files (CaptureFileActions).
class CaptureFiles {
public:
    using FailureHandler = std::function<void(std::exception_ptr)>;
    virtual std::shared_future<void> revealCaptureFilesInFinder(const std::set<std::int64_t>& ids) = 0;
    virtual std::shared_future<void> openFilesInCaptureOne(const std::set<std::int64_t>& ids,
                                                           QObject* context, FailureHandler onFailure) = 0;

protected:
    CaptureFiles() = default;
    CaptureFiles(const CaptureFiles&) = default;
    CaptureFiles& operator=(const CaptureFiles&) = default;
    ~CaptureFiles() = default;
};

// The shotlist's edits (ShotlistEdits): each writes in a task of the worker's own, and
// its future is ready once the task and what it posted to the main thread have run.
class Shotlist {
public:
    // The shots of a text file, from the file chooser's outcome.
    using ImportOutcome = std::variant<QUrl, std::exception_ptr>;
    virtual std::shared_future<void> importShots(const ImportOutcome& outcome) = 0;
    virtual std::shared_future<void> addShot() = 0;
    virtual std::shared_future<void> deleteShot(std::int64_t id) = 0;
    virtual std::shared_future<void> deleteShots(const std::vector<std::int64_t>& ids) = 0;
    virtual std::shared_future<void> setNestingMode(Keelstone::NestingMode mode) = 0;
    virtual std::shared_future<void> toggleDroppedStatus(const std::vector<Keelstone::Shot>& shots,
                                                         bool dropped) = 0;
    virtual std::shared_future<void> resetNicknames(const std::vector<Keelstone::Shot>& shots) = 0;
    virtual std::shared_future<void> updateSetList(std::int64_t shotID,
                                                   const std::optional<QString>& setList) = 0;

protected:
    Shotlist() = default;
    Shotlist(const Shotlist&) = default;
    Shotlist& operator=(const Shotlist&) = default;
    ~Shotlist() = default;
};

// What the window shows and what it is asked to present or run (WindowState); the shell
// lowers a request once it has followed it.
class Window {
public:
    virtual void setNavigation(const ContentViewSelection& selection) = 0;
    virtual void raise(WindowRequest request) = 0;

protected:
    Window() = default;
    Window(const Window&) = default;
    Window& operator=(const Window&) = default;
    ~Window() = default;
};

// The shot-folder cache (CaptureFolderRebuild), made anew after the settings that name
// the folders changed; `logFailure` hears a failure to read the shots, on the task.
class ShotLocations {
public:
    using FailureLog = std::function<void(const std::exception&)>;
    virtual std::shared_future<void> rebuildShotLocationCache(FailureLog logFailure) = 0;

protected:
    ShotLocations() = default;
    ShotLocations(const ShotLocations&) = default;
    ShotLocations& operator=(const ShotLocations&) = default;
    ~ShotLocations() = default;
};

// The document's window told that what its user asked for failed: a request, answered
// every time it is asked. Any thread the worker's own task runs on.
class Warnings {
public:
    virtual void warnUserAsked(const QString& message, const std::exception_ptr& error) = 0;

protected:
    Warnings() = default;
    Warnings(const Warnings&) = default;
    Warnings& operator=(const Warnings&) = default;
    ~Warnings() = default;
};

// A face as an edits hands it out: a value that holds the room's face and the worker it
// goes with, each operation passed to the room while the worker lives; once it has gone
// an operation does nothing and its future is ready at once. No cast from it reaches the
// room. Made by DocumentEdits alone; copied and kept by views as they like.
template <typename Face>
class Door;

// What every door holds.
template <typename Face>
class DoorHold {
protected:
    DoorHold(QObject* worker, Face* room)
        : m_worker(worker)
        , m_room(room) {}
    // The room while the worker lives, else none.
    Face* room() const { return m_worker ? m_room : nullptr; }

private:
    QPointer<QObject> m_worker;
    Face* m_room;
};

template <>
class Door<Indexing> final : public Indexing, private DoorHold<Indexing> {
public:
    std::shared_future<void> indexCaptureFolder() override;
    std::shared_future<void> indexOutputFolder() override;
    std::shared_future<void> scanMetadata() override;
    std::shared_future<void> scanSelectedMetadata(const std::vector<Keelstone::Shot>& shots) override;
    std::shared_future<void> scanCaptureFileMetadata(std::vector<Keelstone::CaptureFile> files) override;
    std::shared_future<void> reassignCaptureFiles(bool leaveWorking, bool reset) override;
    std::shared_future<void> deleteAllShots() override;
    std::shared_future<void> submitLogs() override;
    void setForceOutputGeneration(bool value) override;

private:
    friend class Tessery::DocumentEdits;
    Door(QObject* worker, Indexing* room)
        : DoorHold(worker, room) {}
};

template <>
class Door<Reports> final : public Reports, private DoorHold<Reports> {
public:
    std::shared_future<void> prepareShotlistReport() override;
    std::shared_future<void> prepareCaptureFileReport() override;

private:
    friend class Tessery::DocumentEdits;
    Door(QObject* worker, Reports* room)
        : DoorHold(worker, room) {}
};

template <>
class Door<FolderExport> final : public FolderExport, private DoorHold<FolderExport> {
public:
    std::shared_future<void> exportCaptureFolders() override;

private:
    friend class Tessery::DocumentEdits;
    Door(QObject* worker, FolderExport* room)
        : DoorHold(worker, room) {}
};

template <>
class Door<ShotFolders> final : public ShotFolders, private DoorHold<ShotFolders> {
public:
    std::shared_future<void> listShotFolders(const QUrl& captureFolder,
                                             const std::optional<QString>& testFolderName, QObject* context,
                                             std::function<void(const ShotFolderListing&)> done) override;
    void openInFinder(const Keelstone::Shot& shot) override;
    void openInCaptureOne(const Keelstone::Shot& shot) override;
    void setCaptureFolder(const Keelstone::Shot& shot) override;
    void addFavorite(const Keelstone::Shot& shot) override;
    void removeFavorite(const Keelstone::Shot& shot) override;

private:
    friend class Tessery::DocumentEdits;
    Door(QObject* worker, ShotFolders* room)
        : DoorHold(worker, room) {}
};

template <>
class Door<CaptureFiles> final : public CaptureFiles, private DoorHold<CaptureFiles> {
public:
    std::shared_future<void> revealCaptureFilesInFinder(const std::set<std::int64_t>& ids) override;
    std::shared_future<void> openFilesInCaptureOne(const std::set<std::int64_t>& ids, QObject* context,
                                                   FailureHandler onFailure) override;

private:
    friend class Tessery::DocumentEdits;
    Door(QObject* worker, CaptureFiles* room)
        : DoorHold(worker, room) {}
};

template <>
class Door<Shotlist> final : public Shotlist, private DoorHold<Shotlist> {
public:
    std::shared_future<void> importShots(const ImportOutcome& outcome) override;
    std::shared_future<void> addShot() override;
    std::shared_future<void> deleteShot(std::int64_t id) override;
    std::shared_future<void> deleteShots(const std::vector<std::int64_t>& ids) override;
    std::shared_future<void> setNestingMode(Keelstone::NestingMode mode) override;
    std::shared_future<void> toggleDroppedStatus(const std::vector<Keelstone::Shot>& shots,
                                                 bool dropped) override;
    std::shared_future<void> resetNicknames(const std::vector<Keelstone::Shot>& shots) override;
    std::shared_future<void> updateSetList(std::int64_t shotID,
                                           const std::optional<QString>& setList) override;

private:
    friend class Tessery::DocumentEdits;
    Door(QObject* worker, Shotlist* room)
        : DoorHold(worker, room) {}
};

template <>
class Door<Window> final : public Window, private DoorHold<Window> {
public:
    void setNavigation(const ContentViewSelection& selection) override;
    void raise(WindowRequest request) override;

private:
    friend class Tessery::DocumentEdits;
    Door(QObject* worker, Window* room)
        : DoorHold(worker, room) {}
};

template <>
class Door<ShotLocations> final : public ShotLocations, private DoorHold<ShotLocations> {
public:
    std::shared_future<void> rebuildShotLocationCache(FailureLog logFailure) override;

private:
    friend class Tessery::DocumentEdits;
    Door(QObject* worker, ShotLocations* room)
        : DoorHold(worker, room) {}
};

template <>
class Door<Warnings> final : public Warnings, private DoorHold<Warnings> {
public:
    void warnUserAsked(const QString& message, const std::exception_ptr& error) override;

private:
    friend class Tessery::DocumentEdits;
    Door(QObject* worker, Warnings* room)
        : DoorHold(worker, room) {}
};

} // namespace DocumentActions

} // namespace Tessery
