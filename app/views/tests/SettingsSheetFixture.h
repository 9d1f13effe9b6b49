#pragma once

#include "app/data/presets/PresetManager.h"
#include "app/document/worker/SessionWorker.h"
#include "app/views/ViewContext.h"
#include "platform/defaults/UserDefaults.h"

#include <QTemporaryDir>
#include <memory>

namespace ViewTesting {

// A new document's worker with a capture pattern "Capture" and two output patterns,
// "JPEG" and "Web", a preset store in a temporary folder and user defaults in a
// temporary file: what a document window hands its views.
struct SettingsSheetFixture {
    SettingsSheetFixture();
    ~SettingsSheetFixture();

    Tessery::ViewContext context() const;
    // Runs SQL on the document.
    void run(const QString& sql, const Platform::Sql::StatementArguments& arguments = {});
    QString text(const QString& sql, const Platform::Sql::StatementArguments& arguments = {});
    std::int64_t integer(const QString& sql, const Platform::Sql::StatementArguments& arguments = {});

    QTemporaryDir folder;
    std::unique_ptr<Tessery::SessionWorker> worker;
    std::unique_ptr<Tessery::PresetManager> presets;
    std::unique_ptr<Platform::UserDefaults> defaults;
    std::int64_t capture = 0;
    std::int64_t jpeg = 0;
    std::int64_t web = 0;
};

} // namespace ViewTesting
