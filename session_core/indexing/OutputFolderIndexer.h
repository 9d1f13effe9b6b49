#pragma once

#include "session_core/database/Shot.h"
#include "session_core/indexing/Progress.h"
#include "tokens/token_naming/TokenManager.h"

#include <QString>
#include <QUrl>
#include <memory>
#include <optional>
#include <vector>

namespace Platform::Sql {
class Database;
}

namespace Keelstone {

// Tests every shot's expected output files against the output folder, regenerating
// the lists whose counts disagree (or all of them when forced), and updates each
// shot's status. Made for one run inside the caller's write.
class OutputFolderIndexer {
public:
    // Loads the settings relative to the folder holding the document file and
    // fetches the shots in claiming order. Throws ActionError::missingDependency
    // when the settings hold no resolved output folder, and the database's errors.
    OutputFolderIndexer(Platform::Sql::Database& db, bool forceOutputGeneration,
                        const std::optional<QUrl>& documentURL);

    const std::shared_ptr<Progress>& progress() const { return m_progress; }
    const std::vector<Shot>& shotlist() const { return m_shotlist; }
    const QUrl& outputFolder() const { return m_outputFolder; }
    bool forceOutputGeneration() const { return m_forceOutputGeneration; }
    const std::optional<QString>& documentName() const { return m_documentName; }

    // Points `progress` at this run's progress and indexes every shot. Throws the
    // first error; the caller's transaction then rolls back.
    void indexOutputFolder(Platform::Sql::Database& db, const Quillmark::TokenManager& tokenManager,
                           std::shared_ptr<Progress>& progress) const;

private:
    std::shared_ptr<Progress> m_progress;
    std::vector<Shot> m_shotlist;
    QUrl m_outputFolder;
    bool m_forceOutputGeneration;
    std::optional<QString> m_documentName;
};

// The folder holding the document file, against which its folder bookmarks resolve.
std::optional<QUrl> documentBaseURL(const std::optional<QUrl>& documentURL);
// The document file's name without its extension, which the document-name token renders.
std::optional<QString> documentName(const std::optional<QUrl>& documentURL);

} // namespace Keelstone
