#pragma once

#include "platform/core/Error.h"

#include <QString>

namespace Tessery {

// The preset store could not be used: its folder could not be made or written, or
// the store file is damaged or not laid out as a store. The texts say where and why.
class PresetStoreError : public Platform::Error {
public:
    enum class Kind {
        // The folder could not be made, or nothing can be written in it.
        folder,
        // The file opened as a database but fails its integrity check.
        damaged,
        // The file is a sound database, but not laid out as a preset store: another
        // program's database, or a table of presets without the columns it needs.
        wrongSchema,
    };

    // A folder error.
    PresetStoreError(QString folder, QString reason);
    PresetStoreError(Kind kind, QString path, QString reason);

    Kind kind() const { return m_kind; }
    // The folder or the file named in the texts.
    const QString& path() const { return m_path; }
    const QString& folder() const { return m_path; }

    QString description() const override;
    QString failureReason() const override;
    QString recoverySuggestion() const override;

private:
    Kind m_kind;
    QString m_path;
    QString m_reason;
};

} // namespace Tessery
