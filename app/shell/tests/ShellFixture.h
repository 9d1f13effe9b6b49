#pragma once

#include "app/document/DocumentEnvironment.h"
#include "app/document/ShotlistDocument.h"
#include "app/live/LiveClock.h"
#include "app/shell/DocumentScene.h"
#include "app/shell/DocumentWindow.h"
#include "app/shell/TesseryApp.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/documents/DocumentController.h"
#include "ui_kit/ui_extensions/Dialogs.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace Tessery {
class ShotlistOverviewView;
}

namespace ShellTesting {

// The real steady and wall clocks, moved on when a test says: a document measuring its
// moments by it sees an hour pass at once, so a test places two moments far apart
// without waiting for them.
class MovedClock final : public Tessery::LiveClock {
public:
    time_point now() const override { return std::chrono::steady_clock::now() + m_moved.load(); }
    QDateTime currentDateTime() const override {
        return QDateTime::currentDateTime().addMSecs(
            std::chrono::duration_cast<std::chrono::milliseconds>(m_moved.load()).count());
    }
    void advance(std::chrono::nanoseconds by) { m_moved = m_moved.load() + by; }

private:
    std::atomic<std::chrono::nanoseconds> m_moved{std::chrono::nanoseconds(0)};
};

// The application as `main` builds it, on private settings, so each test makes its
// own real windows.
class ShellTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new document's window, after the document's seeding has ended.
    Tessery::DocumentWindow& newWindow();
    // A new document's window, active and followed by the menus as the front document.
    Tessery::DocumentWindow& frontWindow();
    // A saved document with `shots` shots, at a path in the test's folder.
    QString savedDocument(const QString& name, int shots = 0);
    // A saved document at `name` with the one shot "A", watching `capture` (made, with the
    // shot's folder "A" in it).
    QString savedShoot(const QString& name, const QString& capture);
    // The overview of `window`, shown, once it lists `shots` shots; null (a failed test)
    // when it has no overview.
    static Tessery::ShotlistOverviewView* shownOverview(Tessery::DocumentWindow& window, int shots);
    // Opens `path` through File › Open of a new window; the alerts it raised.
    std::vector<TessUI::Dialogs::Alert> openThroughTheMenu(const QString& path);
    // Dialog answers that pick `path` in the open dialog and keep every alert in `shown`.
    static TessUI::Dialogs::Handlers openingAnswers(const QString& path,
                                                    std::vector<TessUI::Dialogs::Alert>& shown);
    // Every document made from now on runs in `environment` (its clock, its disk).
    void useEnvironment(const Tessery::DocumentEnvironment& environment);

    // Outlives the documents, whose environment may measure time by it.
    MovedClock clock;
    QTemporaryDir folder;
    std::unique_ptr<Platform::UserDefaults> defaults;
    std::unique_ptr<Tessery::TesseryApp> app;
    // The shared controller: commits mark the documents it holds edited.
    Platform::DocumentController* controller = nullptr;
    std::unique_ptr<Tessery::DocumentScene> scene;
};

// Spins the event loop until `done` holds or a few seconds have passed.
bool waitUntil(const std::function<bool()>& done, int milliseconds = 5000);

// Opens the editor of `cell` in `table` as a double click does and types `text` over
// what it shows, without Return. The editor; null (the test failed) when none opened or
// it took no focus.
QLineEdit* typeIntoCell(QAbstractItemView& table, const QModelIndex& cell, const QString& text);

// Whether the log holds a line of that category whose message starts with `prefix`.
bool logged(const QString& category, const QString& prefix);

} // namespace ShellTesting
