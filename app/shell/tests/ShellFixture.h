#pragma once

#include "app/document/ShotlistDocument.h"
#include "app/shell/DocumentScene.h"
#include "app/shell/DocumentWindow.h"
#include "app/shell/TesseryApp.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/documents/DocumentController.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace ShellTesting {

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
