#pragma once

#include "app/document/worker/SessionWorker.h"
#include "app/views/ViewContext.h"
#include "platform/defaults/UserDefaults.h"

#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace ViewTesting {

// A document for the views: a worker on a real document file in a folder of its own,
// user defaults in an INI file of that folder, and a few helpers to change the shotlist
// behind the views' backs, as another window or the folder watcher does.
class TestDocument {
public:
    TestDocument();

    Tessery::SessionWorker& worker() { return *m_worker; }
    Tessery::ViewContext context() {
        return {m_worker->queries(), m_worker->edits(), nullptr, m_defaults.get()};
    }
    Platform::UserDefaults& defaults() { return *m_defaults; }
    QString path() const { return m_path; }
    QString folder(const QString& relative) const { return m_folder.filePath(relative); }

    std::int64_t addShot(const QString& name, const std::optional<QString>& setList = {},
                         std::int64_t status = 0, const std::optional<QString>& nickname = {},
                         std::optional<std::int64_t> id = {});
    // Adds `count` capture files of the shot.
    void addFiles(std::int64_t shotID, int count);
    void run(const QString& sql, const Platform::Sql::StatementArguments& arguments = {});
    std::optional<QString> setList(std::int64_t shotID);
    std::int64_t status(std::int64_t shotID);
    void setNestingMode(Keelstone::NestingMode mode);
    // Gives the document a capture and/or an output folder (made in the document's folder).
    void setFolders(bool capture, bool output);

private:
    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<Platform::UserDefaults> m_defaults;
    std::unique_ptr<Tessery::SessionWorker> m_worker;
};

} // namespace ViewTesting
