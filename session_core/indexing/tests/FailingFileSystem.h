#pragma once

#include "session_core/indexing/WalkFileSystem.h"

#include <QHash>
#include <QString>

namespace IndexingTesting {

// The disk, but with chosen items failing as on a failing disk or a network share:
// opening or looking at the item at a path relative to the capture folder fails with
// its code. "Shot/." is looking into the folder "Shot", "." into the capture folder.
class FailingFileSystem : public Keelstone::WalkFileSystem {
public:
    explicit FailingFileSystem(QHash<QString, int> failures)
        : m_failures(std::move(failures)) {}

    int openFolder(int parent, const QString& folder, const char* name) const override;
    int status(int parent, const QString& folder, const char* name, struct stat& result) const override;

private:
    // The code the item fails with, or 0.
    int failure(const QString& folder, const char* name) const;

    QHash<QString, int> m_failures;
};

} // namespace IndexingTesting
