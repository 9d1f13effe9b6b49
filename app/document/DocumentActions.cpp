/*
 * Implements every door's operations by handing each one, with its arguments, to a single helper,
 * pass, which calls the same operation on the room the door holds. DoorHold::room() yields the
 * room only while the worker tracked by its QPointer still exists, so a door kept by a view works
 * until the worker is destroyed and then does nothing. Once that happens, operations that return a
 * shared_future return one that is already ready, so a caller waiting on it or chaining after it
 * goes on at once. Operations returning void simply return, and nothing tells the caller that the
 * call was dropped.
 */
#include "app/document/DocumentActions.h"

#include <type_traits>
#include <utility>

namespace Tessery::DocumentActions {

namespace {

// Builds a future that is already satisfied: the value is set before the future is taken, and
// sharing it lets any number of callers copy it and wait. The promise may be destroyed on return
// because the shared state stays with the future, so no broken_promise error arises.
std::shared_future<void> ready() {
    std::promise<void> none;
    none.set_value();
    return none.get_future().share();
}

// `operation` of `room` with `arguments`; without a room, nothing, over at once.
template <typename Face, typename Result, typename... Parameters, typename... Arguments>
Result pass(Face* room, Result (Face::*operation)(Parameters...), Arguments&&... arguments) {
    // The worker is checked anew on each call, so the same door switches from forwarding to doing
    // nothing as soon as the worker is destroyed, without being told.
    if (room) {
        // A call through a pointer to the face's member: the face's functions are virtual, so the
        // room's own override runs. This is the one place where a door reaches its room.
        return (room->*operation)(std::forward<Arguments>(arguments)...);
    }
    // For a void operation the function just ends. Otherwise the caller gets a ready future, as if
    // the operation had finished; only a shared_future<void> result compiles here, which every
    // non-void face operation has.
    if constexpr (!std::is_void_v<Result>) {
        return ready();
    }
}

} // namespace

std::shared_future<void> Door<Indexing>::indexCaptureFolder() {
    return pass(room(), &Indexing::indexCaptureFolder);
}

std::shared_future<void> Door<Indexing>::indexOutputFolder() {
    return pass(room(), &Indexing::indexOutputFolder);
}

std::shared_future<void> Door<Indexing>::scanMetadata() {
    return pass(room(), &Indexing::scanMetadata);
}

std::shared_future<void> Door<Indexing>::scanSelectedMetadata(const std::vector<Keelstone::Shot>& shots) {
    return pass(room(), &Indexing::scanSelectedMetadata, shots);
}

// The vector arrives by value and is moved on through pass, so the door adds no copy of its own on
// the way to the room.
std::shared_future<void> Door<Indexing>::scanCaptureFileMetadata(std::vector<Keelstone::CaptureFile> files) {
    return pass(room(), &Indexing::scanCaptureFileMetadata, std::move(files));
}

std::shared_future<void> Door<Indexing>::reassignCaptureFiles(bool leaveWorking, bool reset) {
    return pass(room(), &Indexing::reassignCaptureFiles, leaveWorking, reset);
}

std::shared_future<void> Door<Indexing>::deleteAllShots() {
    return pass(room(), &Indexing::deleteAllShots);
}

std::shared_future<void> Door<Indexing>::submitLogs() {
    return pass(room(), &Indexing::submitLogs);
}

// Without a worker the flag is dropped, and nothing records that it was asked for.
void Door<Indexing>::setForceOutputGeneration(bool value) {
    pass(room(), &Indexing::setForceOutputGeneration, value);
}

std::shared_future<void> Door<Reports>::prepareShotlistReport() {
    return pass(room(), &Reports::prepareShotlistReport);
}

std::shared_future<void> Door<Reports>::prepareCaptureFileReport() {
    return pass(room(), &Reports::prepareCaptureFileReport);
}

std::shared_future<void> Door<FolderExport>::exportCaptureFolders() {
    return pass(room(), &FolderExport::exportCaptureFolders);
}

std::shared_future<void>
Door<ShotFolders>::listShotFolders(const QUrl& captureFolder, const std::optional<QString>& testFolderName,
                                   QObject* context, std::function<void(const ShotFolderListing&)> done) {
    // `done` is moved into the room's call. Without a worker it is never called at all; only the
    // ready future tells the caller that no listing will come.
    return pass(room(), &ShotFolders::listShotFolders, captureFolder, testFolderName, context,
                std::move(done));
}

void Door<ShotFolders>::openInFinder(const Keelstone::Shot& shot) {
    pass(room(), &ShotFolders::openInFinder, shot);
}

void Door<ShotFolders>::openInCaptureOne(const Keelstone::Shot& shot) {
    pass(room(), &ShotFolders::openInCaptureOne, shot);
}

void Door<ShotFolders>::setCaptureFolder(const Keelstone::Shot& shot) {
    pass(room(), &ShotFolders::setCaptureFolder, shot);
}

void Door<ShotFolders>::addFavorite(const Keelstone::Shot& shot) {
    pass(room(), &ShotFolders::addFavorite, shot);
}

void Door<ShotFolders>::removeFavorite(const Keelstone::Shot& shot) {
    pass(room(), &ShotFolders::removeFavorite, shot);
}

std::shared_future<void> Door<CaptureFiles>::revealCaptureFilesInFinder(const std::set<std::int64_t>& ids) {
    return pass(room(), &CaptureFiles::revealCaptureFilesInFinder, ids);
}

std::shared_future<void> Door<CaptureFiles>::openFilesInCaptureOne(const std::set<std::int64_t>& ids,
                                                                   QObject* context,
                                                                   FailureHandler onFailure) {
    // As with listShotFolders, without a worker `onFailure` is never called, so the missing worker
    // is not reported as a failure.
    return pass(room(), &CaptureFiles::openFilesInCaptureOne, ids, context, std::move(onFailure));
}

std::shared_future<void> Door<Shotlist>::importShots(const ImportOutcome& outcome) {
    return pass(room(), &Shotlist::importShots, outcome);
}

std::shared_future<void> Door<Shotlist>::addShot() {
    return pass(room(), &Shotlist::addShot);
}

std::shared_future<void> Door<Shotlist>::deleteShot(std::int64_t id) {
    return pass(room(), &Shotlist::deleteShot, id);
}

std::shared_future<void> Door<Shotlist>::deleteShots(const std::vector<std::int64_t>& ids) {
    return pass(room(), &Shotlist::deleteShots, ids);
}

std::shared_future<void> Door<Shotlist>::setNestingMode(Keelstone::NestingMode mode) {
    return pass(room(), &Shotlist::setNestingMode, mode);
}

std::shared_future<void> Door<Shotlist>::toggleDroppedStatus(const std::vector<Keelstone::Shot>& shots,
                                                             bool dropped) {
    return pass(room(), &Shotlist::toggleDroppedStatus, shots, dropped);
}

std::shared_future<void> Door<Shotlist>::resetNicknames(const std::vector<Keelstone::Shot>& shots) {
    return pass(room(), &Shotlist::resetNicknames, shots);
}

std::shared_future<void> Door<Shotlist>::updateSetList(std::int64_t shotID,
                                                       const std::optional<QString>& setList) {
    return pass(room(), &Shotlist::updateSetList, shotID, setList);
}

void Door<Window>::setNavigation(const ContentViewSelection& selection) {
    pass(room(), &Window::setNavigation, selection);
}

void Door<Window>::raise(WindowRequest request) {
    pass(room(), &Window::raise, request);
}

std::shared_future<void> Door<ShotLocations>::rebuildShotLocationCache(FailureLog logFailure) {
    // Without a worker `logFailure` never hears anything, and the ready future gives no sign that
    // the cache was not rebuilt.
    return pass(room(), &ShotLocations::rebuildShotLocationCache, std::move(logFailure));
}

// Without a worker the warning is dropped silently, because there is no window left to tell.
void Door<Warnings>::warnUserAsked(const QString& message, const std::exception_ptr& error) {
    pass(room(), &Warnings::warnUserAsked, message, error);
}

} // namespace Tessery::DocumentActions
