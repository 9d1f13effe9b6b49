/*
 * Creates one folder per shot inside the document's capture folder, named by rendering the capture
 * pattern's tokens for that shot. exportCaptureFolders resolves the base URL and document name on
 * the calling thread. In a WorkerTasks task it then reads shots, pattern and settings in one
 * database read through readExportInputs, checks that a capture folder is set, and renders and
 * creates each shot's folder. Shots whose rendered name ShotFolder::components rejects are skipped
 * and gathered into one warning at the end, while a read or creation failure ends the export with
 * a warning.
 */
#include "app/document/worker/FolderExport.h"

#include "app/document/ShotFolder.h"
#include "app/document/worker/OperationWarnings.h"
#include "app/document/worker/WorkerLog.h"
#include "app/document/worker/WorkerState.h"
#include "app/document/worker/WorkerTasks.h"
#include "platform/core/Error.h"
#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "platform/sql/DatabaseQueue.h"
#include "session_core/indexing/OutputFolderIndexer.h"
#include "session_core/tokens/KeelstoneContent.h"
#include "session_core/tokens/SessionTokenManager.h"

namespace Tessery {

namespace {

// One message for every failure of the export, so the warningPassed call at the start of each run
// resets exactly what the warnUser calls below report.
QString failedMessage() {
    return QStringLiteral("The capture folders could not be made.");
}

} // namespace

FolderExport::FolderExport(Platform::Sql::DatabaseQueue& queue, WorkerTasks& tasks,
                           OperationWarnings& warnings, WorkerState& state)
    : m_queue(queue)
    , m_tasks(tasks)
    , m_warnings(warnings)
    , m_state(state) {}

std::optional<QUrl> FolderExport::baseURL() const {
    return Keelstone::documentBaseURL(m_state.databaseURL());
}

FolderExport::ExportInputs FolderExport::readExportInputs(Platform::Sql::Database& db,
                                                          const std::optional<QUrl>& baseURL) {
    // A read cannot store the default capture pattern: it stands in unstored.
    ExportInputs inputs{Keelstone::Shot::all().fetchAll(db),
                        Keelstone::MatchingPattern::capturePatternOrDefault(db),
                        Keelstone::DocumentSettings::find(db, baseURL)};
    return inputs;
}

std::shared_future<void> FolderExport::exportCaptureFolders() {
    workerLog().notice("Preparing capture folder export");
    // Captured by reference, so the object it refers to must stay alive until the task runs. The
    // base URL and document name are resolved now from the worker state, not in the task.
    Quillmark::TokenManager& tokenManager = Keelstone::sessionTokenManager();
    return m_tasks.start([this, &tokenManager, base = baseURL(),
                          documentName = Keelstone::documentName(m_state.databaseURL())] {
        // Asked anew: its failure is told again.
        m_warnings.warningPassed(failedMessage());
        std::optional<ExportInputs> inputs;
        try {
            // On a failed read `inputs` stays empty, and the return below keeps the later
            // dereferences from reaching it.
            inputs = m_queue.read([&](Platform::Sql::Database& db) { return readExportInputs(db, base); });
        } catch (...) {
            workerLog().error("Error exporting folders: %s", Platform::describe(std::current_exception()));
            m_warnings.warnUser(failedMessage(), std::current_exception());
            return;
        }
        // An unset capture folder is warned with a reason telling the user how to set it, rather
        // than thrown.
        if (!inputs->settings.captureFolder) {
            workerLog().error("Capture folder is not set, can't export folders.");
            m_warnings.warnUser(failedMessage(),
                                QStringLiteral("The document has no capture folder.\n\nChoose one in the "
                                               "document’s settings, then export the folders again."));
            return;
        }
        const QString captureFolder = inputs->settings.captureFolder->toLocalFile();
        // Decoded once and reused for every shot's rendering.
        const Quillmark::PatternItems tokens = tokenManager.decode(inputs->capturePattern.pattern);
        std::int64_t exported = 0;
        QStringList leftOut;
        try {
            for (const Keelstone::Shot& shot : inputs->shots) {
                const Keelstone::KeelstoneContent context(shot, std::nullopt, inputs->capturePattern.name,
                                                          documentName, false);
                const QString rendered = tokenManager.renderTokens(tokens, context);
                // Empty for a rendered name that ShotFolder rejects, and that shot goes into
                // leftOut instead of being created.
                const auto components = ShotFolder::components(rendered);
                if (!components) {
                    // A name that would lead out of the capture folder, or to an unnamed folder.
                    workerLog().error(
                        "Skipping the folder of shot %s: '%s' is not a folder inside the capture folder.",
                        shot.name, rendered);
                    leftOut << QStringLiteral("\u201C%1\u201D").arg(shot.name);
                    continue;
                }
                // A throw for one shot ends the loop: folders already made stay, and neither the
                // count nor the leftOut warning follows.
                ShotFolder::create(captureFolder, *components);
                ++exported;
            }
        } catch (...) {
            workerLog().error("Error exporting folders: %s", Platform::describe(std::current_exception()));
            m_warnings.warnUser(failedMessage(), std::current_exception());
            return;
        }
        workerLog().info("Exported %ld capture folders.", exported);
        // The export reports success otherwise: the user would look for folders that are not there.
        if (!leftOut.isEmpty()) {
            // For example, leftOut holding “A” and “B” gives “The shots “A”, “B” got no capture
            // folders.”, and a single entry takes the singular text.
            m_warnings.warnUser(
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
