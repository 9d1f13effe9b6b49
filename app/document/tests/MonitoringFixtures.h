#pragma once

#include "app/document/DocumentEnvironment.h"
#include "app/document/tests/HeldComparison.h"
#include "app/document/worker/SessionWorker.h"
#include "session_core/database/CaptureFile.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace MonitoringTesting {

// The text of an XMP sidecar that gives its RAW file a star rating.
QByteArray ratingSidecar(int rating);

// A worker over a real temporary capture folder with shots named `shots` and the
// default capture pattern ("<shot>/<shot>_0001.IIQ"), one output pattern "{Filename}.jpg",
// and its watcher running after CaptureFolderRebuild::build().
class LiveFolder {
public:
    // Its worker runs in `environment` (a test's clock, which outlives it, a disk that fails).
    explicit LiveFolder(const QStringList& shots, bool liveFolders = true,
                        std::optional<QString> testFolderName = std::nullopt,
                        Tessery::DocumentEnvironment environment = {});

    QString path(const QString& relative) const { return m_capture.filePath(relative); }
    QString capturePath() const { return m_capture.path(); }
    Tessery::SessionWorker& worker() { return *m_worker; }

    // Writes a file (making its folders) and closes it.
    void write(const QString& relative, const QByteArray& contents = QByteArrayLiteral("raw")) const;
    // An XMP sidecar with a star rating.
    void writeXMP(const QString& relative, int rating) const;

    std::optional<Keelstone::CaptureFile> file(const QString& relative);
    std::int64_t count(const QString& sql);
    std::optional<std::int64_t> shotID(const QString& name);
    std::optional<bool> pathExists(const QString& shot);
    // Makes the folder of shot `marker` (or removes it when it is there) and waits until
    // the watcher has recorded that: it handles the folder's events in the order they
    // happened, so every event of what was done in it before has been handled too.
    bool eventsHandled(const QString& marker);

    // Waits (spinning the main thread) until `condition` holds; generous timeout.
    static bool eventually(const std::function<bool()>& condition, int timeoutMs = 20000);

private:
    QTemporaryDir m_capture;
    std::unique_ptr<Tessery::SessionWorker> m_worker;
};

} // namespace MonitoringTesting
