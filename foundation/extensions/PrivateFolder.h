#pragma once

#include "platform/core/Error.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace TessExtensions {

// A folder that was tried as a private folder and could not be used.
struct FolderFailure {
    QString folder;
    // In plain words, starting in lower case: "its disk is read-only".
    QString reason;
};

// None of the folders tried could be used. The failure reason names each with why,
// so the user learns which disk to mend, never the disk of the file they work on.
class PrivateFolderError : public Platform::Error {
public:
    PrivateFolderError(QString description, std::vector<FolderFailure> failures);

    const std::vector<FolderFailure>& failures() const { return m_failures; }

    QString failureReason() const override;
    QString recoverySuggestion() const override;

private:
    std::vector<FolderFailure> m_failures;
};

// What errno `error` of writing in a folder means, in plain words starting in lower case.
QString plainFolderReason(int error);

// Why nothing can be written in `folder`, found by making and removing a file there
// (mode bits say nothing to root, and nothing about a full or read-only disk); empty
// when a file can be written.
QString folderWriteProblem(const QString& folder);

// Why `folder` cannot serve as a folder of the user's alone: it is made (0700) when
// `make` and missing; it must then be a real folder, owned by the user, that nobody
// else may enter, and a file must be writable in it. Empty when it can serve.
QString privateFolderProblem(const QString& folder, bool make);

// The first of `folders` that can serve as a private folder, made where missing;
// throws PrivateFolderError with `description` naming each failure when none can.
QString firstPrivateFolder(const QStringList& folders, const QString& description);

// The folders the user's temporary folder is chosen from, in order: $XDG_RUNTIME_DIR
// when set, then "tessery-<uid>" in the system's temporary folder.
QStringList temporaryFolderCandidates();

} // namespace TessExtensions
