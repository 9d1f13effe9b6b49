#pragma once

#include "app/document/worker/SessionWorker.h"
#include "app/views/ViewContext.h"
#include "platform/defaults/UserDefaults.h"

#include <QAbstractItemModel>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace ViewTesting {

// A document for the table views: a worker over a real capture folder, shots, capture
// files with metadata, and the output patterns "JPEG" and `Web "JPEG"` with expected
// outputs of which some exist; user defaults in a private settings file.
class TableDocument {
public:
    TableDocument();

    Tessery::SessionWorker& worker() { return *m_worker; }
    Tessery::ViewContext context() {
        return {m_worker->queries(), m_worker->edits(), nullptr, m_defaults.get()};
    }
    Platform::UserDefaults& defaults() { return *m_defaults; }
    QString capturePath() const { return m_capture.path(); }

    void run(const QString& sql, const Platform::Sql::StatementArguments& arguments = {});
    std::int64_t shotID(const QString& name);
    std::int64_t fileID(const QString& path);
    // Inserts a capture file of the shot (none: unassigned) and returns its id.
    std::int64_t addFile(const QString& path, std::optional<std::int64_t> shot, int rating = 0, int tag = 0);

private:
    QTemporaryDir m_capture;
    QTemporaryDir m_settings;
    std::unique_ptr<Platform::UserDefaults> m_defaults;
    std::unique_ptr<Tessery::SessionWorker> m_worker;
};

// Spins the main thread until `condition` holds; false after a generous timeout.
bool eventually(const std::function<bool()>& condition, int timeoutMs = 20000);

// The display texts of one column, top to bottom.
QStringList columnTexts(const QAbstractItemModel& model, int column, int role = Qt::DisplayRole);

} // namespace ViewTesting
