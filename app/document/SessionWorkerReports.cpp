/*
 * Builds reports and capture folders from the session database on background tasks started by
 * startTask. prepareShotlistReport and prepareCaptureFileReport share prepareReport, which shows a
 * progress sheet, reads the report through m_dbQueue and then, on the main thread, closes the
 * sheet, stores the report and asks for the exporter. exportReport saves a report and hands any
 * failure to a caller's handler. exportCaptureFolders renders each shot's folder name from the
 * capture pattern and creates the folders. Each beginWorking here is matched by an endWorking on
 * the main thread, on success and on caught failure alike.
 */
#include "app/data/reports/CaptureFileReport.h"
#include "app/data/reports/ShotlistReport.h"
#include "app/document/ReportFile.h"
#include "app/document/SessionWorker.h"
#include "app/document/ShotFolder.h"
#include "platform/log/Logger.h"
#include "session_core/tokens/KeelstoneContent.h"
#include "session_core/tokens/SessionTokenManager.h"

#include <QPointer>

namespace Tessery {

namespace {

using Platform::Sql::Database;

} // namespace

// Only a std::exception thrown by read ends working and warns the user; the read runs off the main
// thread, and the box reaches the worker only through onMain.
std::shared_future<void> SessionWorker::prepareReport(std::function<std::shared_ptr<ReportBox>()> read) {
    // Reading every capture file's row takes a while: the progress sheet says so.
    std::shared_ptr<Keelstone::Progress> preparing = Keelstone::Progress::make();
    preparing->setDescription(QStringLiteral("Preparing Report"));
    setProgress(std::move(preparing));
    beginWorking();
    return startTask([this, read = std::move(read)] {
        std::shared_ptr<ReportBox> box;
        try {
            box = read();
        } catch (const std::exception& failure) {
            logger().error("Error making report: %s", Platform::describe(failure));
            endWorkingOnMain();
            warnUser(QStringLiteral("The report could not be made."), std::current_exception());
            return;
        }
        // The sheet closes before the save dialog opens.
        onMain([box](SessionWorker& worker) {
            Platform::assertMainThread();
            worker.endWorking();
            worker.setShotlistReport(box);
            worker.setPresentReportExporter(true);
        });
    });
}

std::shared_future<void> SessionWorker::prepareShotlistReport() {
    logger().notice("Preparing shotlist report");
    return prepareReport([this] {
        // The report is read inside a read access of the queue, so the task never writes to the
        // database.
        return m_dbQueue->read([](Database& db) {
            return std::make_shared<ReportBox>(std::make_shared<ShotlistReport>(ShotlistReport::read(db)));
        });
    });
}

std::shared_future<void> SessionWorker::prepareCaptureFileReport() {
    logger().notice("Preparing capture file report");
    return prepareReport([this] {
        // The selection is taken when the task runs, not when the report is requested.
        const ContentViewSelection selection = navigation();
        return m_dbQueue->read(
            [&](Database& db) { return std::make_shared<ReportBox>(makeCaptureFileReport(db, selection)); });
    });
}

std::shared_future<void> SessionWorker::exportReport(ReportBox::Export format, const QString& path,
                                                     QObject* context, ExportHandler done) {
    std::shared_ptr<Keelstone::Progress> exporting = Keelstone::Progress::make();
    exporting->setDescription(QStringLiteral("Exporting Report"));
    setProgress(std::move(exporting));
    beginWorking();
    // The QPointer turns null if the context object is destroyed before the save ends, so done is
    // never called for a receiver that is gone.
    return startTask([this, format = std::move(format), path, receiver = QPointer<QObject>(context),
                      done = std::move(done)] {
        // Every exception from saveReport is kept, not rethrown, so the sheet always closes;
        // failure stays null on success.
        std::exception_ptr failure;
        try {
            saveReport(format, path);
        } catch (...) {
            failure = std::current_exception();
        }
        onMain([receiver, done, failure](SessionWorker& worker) {
            Platform::assertMainThread();
            worker.endWorking();
            if (receiver && done) {
                done(failure);
            }
        });
    });
}

// A shot selection limits the report to that shot's files, a missing-output selection keeps only
// files without output, and any other kind leaves both filters off, so every capture file is read.
ReportBox SessionWorker::makeCaptureFileReport(Database& db, const ContentViewSelection& navigation) const {
    std::optional<std::int64_t> shotID;
    bool missingOutputOnly = false;
    if (navigation.kind == ContentViewSelection::Kind::shot) {
        shotID = navigation.shotID;
    } else if (navigation.kind == ContentViewSelection::Kind::missingOutput) {
        missingOutputOnly = true;
    }
    return ReportBox(
        std::make_shared<CaptureFileReport>(CaptureFileReport::read(db, shotID, missingOutputOnly)));
}

SessionWorker::ExportInputs SessionWorker::readExportInputs(Database& db,
                                                            const std::optional<QUrl>& baseURL) {
    // A read cannot store the default capture pattern: it stands in unstored.
    ExportInputs inputs{Keelstone::Shot::all().fetchAll(db),
                        Keelstone::MatchingPattern::capturePatternOrDefault(db),
                        Keelstone::DocumentSettings::find(db, baseURL)};
    return inputs;
}

// No progress sheet is shown and no working state is set; read or creation failures are only
// logged.
std::shared_future<void> SessionWorker::exportCaptureFolders() {
    logger().notice("Preparing capture folder export");
    Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
    // The base URL and document name are captured on the calling thread before the task starts.
    return startTask([this, &tokenManager, base = baseURL(), documentName = documentName()] {
        std::optional<ExportInputs> inputs;
        try {
            inputs = m_dbQueue->read([&](Database& db) { return readExportInputs(db, base); });
        } catch (const std::exception& failure) {
            logger().error("Error exporting folders: %s", Platform::describe(failure));
            return;
        }
        // Without a capture folder nothing is created, and the user gets no warning.
        if (!inputs->settings.captureFolder) {
            logger().error("Capture folder is not set, can't export folders.");
            return;
        }
        const QString captureFolder = inputs->settings.captureFolder->toLocalFile();
        // The pattern is decoded once and reused to render every shot's name.
        const Quillmark::PatternItems tokens = tokenManager.decode(inputs->capturePattern.pattern);
        std::int64_t exported = 0;
        QStringList leftOut;
        try {
            for (const Keelstone::Shot& shot : inputs->shots) {
                const Keelstone::KeelstoneContent context(shot, std::nullopt, inputs->capturePattern.name,
                                                          documentName, false);
                const QString rendered = tokenManager.renderTokens(tokens, context);
                const auto components = ShotFolder::components(rendered);
                if (!components) {
                    // A name that would lead out of the capture folder, or to an unnamed folder.
                    logger().error(
                        "Skipping the folder of shot %s: '%s' is not a folder inside the capture folder.",
                        shot.name, rendered);
                    // Curly quotes are added around each name that is left out.
                    leftOut << QStringLiteral("\u201C%1\u201D").arg(shot.name);
                    continue;
                }
                ShotFolder::create(captureFolder, *components);
                // Only created folders are counted. An exception partway through the loop leaves
                // earlier folders in place and skips both the count log and the warning.
                ++exported;
            }
        } catch (const std::exception& failure) {
            logger().error("Error exporting folders: %s", Platform::describe(failure));
            return;
        }
        logger().info("Exported %ld capture folders.", exported);
        // The export reports success otherwise: the user would look for folders that are not there.
        if (!leftOut.isEmpty()) {
            // With one skipped shot named A the title reads The shot “A” got no capture folder.;
            // with two, the names are joined by a comma and the plural title is used.
            warnUser(
                (leftOut.size() == 1 ? QStringLiteral("The shot %1 got no capture folder.")
                                     : QStringLiteral("The shots %1 got no capture folders."))
                    .arg(leftOut.join(QStringLiteral(", "))),
                QStringLiteral("Put into the capture pattern, its name or set list gives no folder inside "
                               "the capture folder: a folder name can’t be empty, “.” or “..”. Rename the "
                               "shot, or give it a set list, to give it a folder."));
        }
    });
}

} // namespace Tessery
