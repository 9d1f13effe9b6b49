/*
 * Lists a capture folder's shot folders on a worker task, then hands the listing to `done` on the
 * main thread. A thrown exception is stored in the listing itself rather than propagated.
 */
#include "app/document/SessionWorker.h"
#include "platform/concurrency/MainThread.h"

#include <QPointer>

namespace Tessery {

std::shared_future<void> SessionWorker::listShotFolders(const QUrl& captureFolder,
                                                        const std::optional<QString>& testFolderName,
                                                        QObject* context,
                                                        std::function<void(const ShotFolderListing&)> done) {
    return startTask(
        [captureFolder, testFolderName, receiver = QPointer<QObject>(context), done = std::move(done)] {
            ShotFolderListing listing;
            try {
                listing = Keelstone::shotFolders(captureFolder, testFolderName);
            } catch (...) {
                listing = std::current_exception();
            }
            Platform::runOnMain([receiver, done, listing = std::move(listing)] {
                // QPointer turns null once the context object is destroyed, so a listing that
                // finishes after its receiver is gone is dropped.
                if (receiver) {
                    done(listing);
                }
            });
        });
}

} // namespace Tessery
