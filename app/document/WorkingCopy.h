#pragma once

#include "platform/documents/FileWrapper.h"

#include <QString>
#include <memory>

namespace Tessery {

// The private copy of a user's document that an open document works on. Each open
// gets a file of its own, named after the document identifier plus a unique part, so
// a copied document (same identifier) opened beside its original never shares or
// overwrites a copy. The file goes when the last holder lets go of it.
class WorkingCopy {
public:
    // The user's private temporary folder plus "photo.vantmere.Tessery", made (0700)
    // when missing. Throws when it cannot be made or is not private.
    static QString folder();

    // Copies `file` into a new working copy named "<name>-XXXXXX.<extension>". Throws the
    // error of making the folder or of writing the copy (nothing is left then).
    static std::shared_ptr<const WorkingCopy> make(const Platform::FileWrapper& file, const QString& name,
                                                   const QString& extension);
    // A new, empty working copy, for a document never saved: a file rather than RAM, so
    // that read connections can work beside the writer. Throws as make() does.
    static std::shared_ptr<const WorkingCopy> makeEmpty(const QString& name, const QString& extension);

    ~WorkingCopy();
    WorkingCopy(const WorkingCopy&) = delete;
    WorkingCopy& operator=(const WorkingCopy&) = delete;

    const QString& path() const { return m_path; }

private:
    explicit WorkingCopy(QString path)
        : m_path(std::move(path)) {}
    static std::shared_ptr<const WorkingCopy> reserve(const QString& name, const QString& extension);

    QString m_path;
};

} // namespace Tessery
