#include "app/document/DocumentEdits.h"

namespace Tessery {

namespace {

using namespace DocumentActions;

std::shared_future<void> ready() {
    std::promise<void> none;
    none.set_value();
    return none.get_future().share();
}

// The rooms an edits hands out once the worker has gone: each operation does nothing.
class NoRooms final : public Shotlist,
                      public Indexing,
                      public Reports,
                      public FolderExport,
                      public ShotFolders,
                      public CaptureFiles,
                      public ShotLocations,
                      public Window,
                      public Warnings {
public:
    std::shared_future<void> importShots(const ImportOutcome&) override { return ready(); }
    std::shared_future<void> addShot() override { return ready(); }
    std::shared_future<void> deleteShot(std::int64_t) override { return ready(); }
    std::shared_future<void> deleteShots(const std::vector<std::int64_t>&) override { return ready(); }
    std::shared_future<void> setNestingMode(Keelstone::NestingMode) override { return ready(); }
    std::shared_future<void> toggleDroppedStatus(const std::vector<Keelstone::Shot>&, bool) override {
        return ready();
    }
    std::shared_future<void> resetNicknames(const std::vector<Keelstone::Shot>&) override { return ready(); }
    std::shared_future<void> updateSetList(std::int64_t, const std::optional<QString>&) override {
        return ready();
    }

    std::shared_future<void> indexCaptureFolder() override { return ready(); }
    std::shared_future<void> indexOutputFolder() override { return ready(); }
    std::shared_future<void> scanMetadata() override { return ready(); }
    std::shared_future<void> scanSelectedMetadata(const std::vector<Keelstone::Shot>&) override {
        return ready();
    }
    std::shared_future<void> scanCaptureFileMetadata(std::vector<Keelstone::CaptureFile>) override {
        return ready();
    }
    std::shared_future<void> reassignCaptureFiles(bool, bool) override { return ready(); }
    std::shared_future<void> deleteAllShots() override { return ready(); }
    std::shared_future<void> submitLogs() override { return ready(); }
    void setForceOutputGeneration(bool) override {}

    std::shared_future<void> prepareShotlistReport() override { return ready(); }
    std::shared_future<void> prepareCaptureFileReport() override { return ready(); }

    std::shared_future<void> exportCaptureFolders() override { return ready(); }

    std::shared_future<void> listShotFolders(const QUrl&, const std::optional<QString>&, QObject*,
                                             std::function<void(const ShotFolderListing&)>) override {
        return ready();
    }
    void openInFinder(const Keelstone::Shot&) override {}
    void openInCaptureOne(const Keelstone::Shot&) override {}
    void setCaptureFolder(const Keelstone::Shot&) override {}
    void addFavorite(const Keelstone::Shot&) override {}
    void removeFavorite(const Keelstone::Shot&) override {}

    std::shared_future<void> revealCaptureFilesInFinder(const std::set<std::int64_t>&) override {
        return ready();
    }
    std::shared_future<void> openFilesInCaptureOne(const std::set<std::int64_t>&, QObject*,
                                                   FailureHandler) override {
        return ready();
    }

    std::shared_future<void> rebuildShotLocationCache(FailureLog) override { return ready(); }

    void setNavigation(const ContentViewSelection&) override {}
    void raise(WindowRequest) override {}

    void warnUserAsked(const QString&, const std::exception_ptr&) override {}
};

NoRooms& noRooms() {
    static NoRooms none;
    return none;
}

} // namespace

template <typename Face>
Face& DocumentEdits::face(Face* room) const {
    if (m_worker) {
        return *room;
    }
    return noRooms();
}

DocumentActions::Shotlist& DocumentEdits::shotlist() const {
    return face(m_rooms.shotlist);
}

DocumentActions::Indexing& DocumentEdits::indexing() const {
    return face(m_rooms.indexing);
}

DocumentActions::Reports& DocumentEdits::reports() const {
    return face(m_rooms.reports);
}

DocumentActions::FolderExport& DocumentEdits::folderExport() const {
    return face(m_rooms.folderExport);
}

DocumentActions::ShotFolders& DocumentEdits::shotFolders() const {
    return face(m_rooms.shotFolders);
}

DocumentActions::CaptureFiles& DocumentEdits::captureFiles() const {
    return face(m_rooms.captureFiles);
}

DocumentActions::ShotLocations& DocumentEdits::shotLocations() const {
    return face(m_rooms.shotLocations);
}

DocumentActions::Window& DocumentEdits::window() const {
    return face(m_rooms.window);
}

DocumentActions::Warnings& DocumentEdits::warnings() const {
    return face(m_rooms.warnings);
}

} // namespace Tessery
