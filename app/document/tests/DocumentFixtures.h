#pragma once

#include "app/document/ShotlistDocument.h"
#include "platform/documents/DocumentController.h"
#include "platform/testing/TestFiles.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <future>
#include <memory>

class QProcess;

namespace DocumentTesting {

// Runs SQL through the sqlite3 command-line tool on the file; fails the test when the
// tool fails.
QString sqliteCli(const QString& path, const QString& sql);
// The value of a user extended attribute as getfattr reads it; empty when absent.
QString getfattr(const QString& path, const QString& name);

using Testing::readFile;
using Testing::writeFile;

// The sqlite3 tool with `path` open in WAL mode, holding three shots it committed only
// to the log beside the file, until it is killed.
class LogWriter {
public:
    explicit LogWriter(const QString& path);
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Killed as a crash would end it: the log stays beside the file.
    void kill();

private:
    std::unique_ptr<QProcess> m_process;
};

// A document at schema v3, as older builds wrote it, whose settings still hold plain
// folder paths.
void writeVersion3Document(const QString& path, const QString& captureFolder, const QString& outputFolder);

// The shared document controller making shotlist documents with the standard user
// defaults; its documents are discarded when the fixture ends.
class SharedController {
public:
    explicit SharedController(std::shared_ptr<Tessery::PresetManager> presets = nullptr);
    ~SharedController();
    SharedController(const SharedController&) = delete;
    SharedController& operator=(const SharedController&) = delete;
    // The documents made from now on run in `environment` (a disk that fails, a clock).
    void useEnvironment(const Tessery::DocumentEnvironment& environment) const;
    Platform::DocumentController& operator*() const { return Platform::DocumentController::shared(); }
    Platform::DocumentController* operator->() const { return &Platform::DocumentController::shared(); }

private:
    std::shared_ptr<Tessery::PresetManager> m_presets;
};

Tessery::ShotlistDocument& shotlist(Platform::Document* document);

// A new document of the controller whose seeding has ended.
Platform::Document* newSeededDocument(Platform::DocumentController& controller);
// A new document with `shots` shots saved at `path` and closed: `path`.
QString savedWithShots(Platform::DocumentController& controller, const QString& path, int shots);

// Runs the main thread's queued work posted so far (such as edited marks).
void drainMainThread();

// Spins the main thread until a worker operation has ended; fails the test if it
// does not end.
void finish(const std::shared_future<void>& operation);

// Runs a program to completion and returns its standard output; fails the test when
// it cannot start or exits with an error.
QByteArray run(const QString& program, const QStringList& arguments);

// A folder on a file system without extended attributes (ramfs) in a mount namespace
// of this process's own; invalid where mounting is not allowed.
class FolderWithoutAttributes {
public:
    FolderWithoutAttributes();
    bool isValid() const { return m_valid; }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    bool m_valid = false;
};

} // namespace DocumentTesting
