/*
 * Builds one output-folder indexing run from a document's settings and runs it over every shot.
 * The constructor resolves the output folder and document name and fetches the shots. For each
 * shot, indexOutputFolder regenerates the output list when forced or when needsOutputList finds
 * the counts off. It then re-tests which files exist and updates the shot's status, all through
 * the caller's database.
 */
#include "session_core/indexing/OutputFolderIndexer.h"

#include "platform/log/Logger.h"
#include "platform/sql/Database.h"
#include "session_core/database/DocumentSettings.h"
#include "session_core/indexing/ActionError.h"
#include "session_core/indexing/OutputGeneration.h"

#include <QFileInfo>

namespace Keelstone {

namespace {

const Platform::Logger& logger() {
    static const Platform::Logger instance(QStringLiteral("Tessery"), QStringLiteral("OutputFolderIndexer"));
    return instance;
}

// Throws the missing-output-folder dependency error when the settings resolved none, so the
// constructor fails before fetching any shot.
QUrl requiredOutputFolder(const DocumentSettings& settings) {
    if (!settings.outputFolder) {
        throw ActionError::missingDependency(ActionError::missingOutputFolder);
    }
    return *settings.outputFolder;
}

} // namespace

std::optional<QUrl> documentBaseURL(const std::optional<QUrl>& documentURL) {
    if (!documentURL) {
        return std::nullopt;
    }
    return QUrl::fromLocalFile(QFileInfo(documentURL->toLocalFile()).absolutePath());
}

std::optional<QString> documentName(const std::optional<QUrl>& documentURL) {
    if (!documentURL) {
        return std::nullopt;
    }
    // Without its last extension only: "Shoot.v2.shotlist" is the document "Shoot.v2".
    const QString name = QFileInfo(documentURL->toLocalFile()).fileName();
    // dot > 0 keeps a name that only starts with a dot: ".shotlist" stays ".shotlist" rather than
    // becoming empty, and a name without a dot stays whole.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

OutputFolderIndexer::OutputFolderIndexer(Platform::Sql::Database& db, bool forceOutputGeneration,
                                         const std::optional<QUrl>& documentURL)
    : m_outputFolder(requiredOutputFolder(DocumentSettings::find(db, documentBaseURL(documentURL))))
    , m_forceOutputGeneration(forceOutputGeneration)
    , m_documentName(Keelstone::documentName(documentURL)) {
    m_shotlist = Shot::all().orderByName().fetchAll(db);
    m_progress = Progress::make();
}

void OutputFolderIndexer::indexOutputFolder(Platform::Sql::Database& db,
                                            const Quillmark::TokenManager& tokenManager,
                                            std::shared_ptr<Progress>& progress) const {
    progress = m_progress;
    m_progress->setDescription(QStringLiteral("Indexing Output Folder"));
    m_progress->setTotalUnitCount(static_cast<std::int64_t>(m_shotlist.size()));
    if (m_forceOutputGeneration) {
        logger().notice("Indexing output folder and regenerating all output lists");
    } else {
        logger().info("Indexing output folder");
    }
    // Progress is counted before each shot's work, so the description names the shot being worked
    // on and a shot whose work throws is already counted.
    for (const Shot& listed : m_shotlist) {
        m_progress->setAdditionalDescription(listed.name);
        m_progress->incrementCompletedUnitCount();
        Shot shot = listed;
        if (m_forceOutputGeneration || needsOutputList(db, shot)) {
            logger().notice("Shot %s needs output list", shot.name);
            generateOutputFiles(db, shot, tokenManager, m_documentName);
        }
        // Indexing runs after any regeneration, so newly generated rows also get their existence
        // tested against the output folder.
        indexOutputFiles(db, shot, m_outputFolder);
        shot.updateStatus(db);
    }
}

} // namespace Keelstone
