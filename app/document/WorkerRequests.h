#pragma once

// The worker's own: a view reaches the document through its ViewContext. One refusal
// per file, whichever of the worker's headers it came by first.
#if defined(TESSERY_VIEW_CODE) && !defined(TESSERY_VIEW_REFUSED)
#define TESSERY_VIEW_REFUSED
#error "a view reaches the document through its ViewContext, never through the worker's rooms"
#endif

#include "platform/concurrency/ThreadRole.h"
#include "session_core/database/CaptureFile.h"
#include "session_core/database/Shot.h"
#include "session_core/indexing/ShotFolders.h"

#include <QObject>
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

// The worker's operations a view starts through DocumentEdits, and the one flag of the
// worker's it sets there; the worker answers each as its operation of the same name says.
class WorkerRequests {
public:
    virtual std::shared_future<void> indexCaptureFolder(bool confirmed = false) = 0;
    virtual std::shared_future<void> indexOutputFolder() = 0;
    virtual std::shared_future<void> scanMetadata() = 0;
    virtual std::shared_future<void> scanSelectedMetadata(const std::vector<Keelstone::Shot>& shots) = 0;
    virtual std::shared_future<void> reassignCaptureFiles(bool leaveWorking, bool reset) = 0;
    virtual std::shared_future<void> deleteAllShots() = 0;
    virtual std::shared_future<void> submitLogs() = 0;
    using ShotFolderListing = std::variant<std::vector<Keelstone::ListedFolder>, std::exception_ptr>;
    virtual std::shared_future<void> listShotFolders(const QUrl& captureFolder,
                                                     const std::optional<QString>& testFolderName,
                                                     QObject* context,
                                                     std::function<void(const ShotFolderListing&)> done) = 0;
    virtual std::shared_future<void> scanCaptureFileMetadata(std::vector<Keelstone::CaptureFile> files) = 0;

    virtual void setForceOutputGeneration(bool value) = 0;

protected:
    WorkerRequests() = default;
    WorkerRequests(const WorkerRequests&) = default;
    WorkerRequests& operator=(const WorkerRequests&) = default;
    ~WorkerRequests() = default;
};

} // namespace Tessery
