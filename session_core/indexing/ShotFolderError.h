#pragma once

#include "platform/core/Error.h"

#include <QString>

namespace Keelstone {

// A shot's folder, as the capture pattern renders it, would not be a folder inside
// the capture folder: a folder name is empty (or the rendering absolute), ".", ".."
// or holds a NUL character.
class ShotFolderError : public Platform::Error {
public:
    ShotFolderError(QString shotName, QString renderedPath, QString component);

    const QString& shotName() const { return m_shotName; }
    // The rendered capture pattern.
    const QString& renderedPath() const { return m_renderedPath; }
    // The folder name that was refused ("" for an empty one).
    const QString& component() const { return m_component; }

    QString description() const override;
    QString failureReason() const override;
    QString recoverySuggestion() const override;

private:
    QString m_shotName;
    QString m_renderedPath;
    QString m_component;
};

} // namespace Keelstone
